// The first or last of a kind of row said by its value: "what was his first TV series" over one
// actor's credits is the title of the earliest row of that genre, ranked so that a title of many
// rows still stands once. Another name said before the edge word, or a table with no time to
// order the rows, leaves it unread.
#include <gtest/gtest.h>

#include "answer/reader.h"
#include "answer/reader_text.h"

namespace ks::answer {
namespace {

// One actor's credits, a genre and a year to a row; a series stands on a row a season.
Vocab Credits() {
  return testing::FileVocab(R"json(
      {"ref": "credits", "rows": 10, "columns": [
        {"name": "Genre", "kind": "text", "distinct": 3, "filled": 10,
         "samples": ["TV series", "Film", "Short film"]},
        {"name": "Year", "kind": "number", "db_type": "BIGINT", "distinct": 8, "filled": 10,
         "least": 1990, "most": 2010, "samples": ["1990", "1994", "2001", "2010"]},
        {"name": "Title", "kind": "text", "distinct": 8, "filled": 10,
         "samples": ["Molly Dodd", "The Ref", "Law & Order", "Civil Unions"]},
        {"name": "Role", "kind": "text", "samples": ["Trent", "Tyler"]}]})json",
                            86);
}

// The same credits with no year.
Vocab UndatedCredits() {
  return testing::FileVocab(R"json(
      {"ref": "credits", "rows": 10, "columns": [
        {"name": "Genre", "kind": "text", "distinct": 3, "filled": 10,
         "samples": ["TV series", "Film", "Short film"]},
        {"name": "Title", "kind": "text", "distinct": 8, "filled": 10,
         "samples": ["Molly Dodd", "The Ref", "Law & Order", "Civil Unions"]},
        {"name": "Role", "kind": "text", "samples": ["Trent", "Tyler"]}]})json",
                            87);
}

TEST(ReaderFirstOfValue, RanksTheRowsOfTheKindByTime) {
  testing::ExpectReadings(Credits(), {
                                         {"what was his first tv series?",
                                          "credits",
                                          {"min(Year)"},
                                          {"Title"},
                                          {"Genre = TV series"},
                                          true,
                                          "1 asc"},
                                         {"what is the last short film?",
                                          "credits",
                                          {"max(Year)"},
                                          {"Title"},
                                          {"Genre = Short film"},
                                          true,
                                          "1"},
                                         {"what is the first tv series that he has ever worked on?",
                                          "credits",
                                          {"min(Year)"},
                                          {"Title"},
                                          {"Genre = TV series"},
                                          true,
                                          "1 asc"},
                                     });
}

TEST(ReaderFirstOfValue, LeavesAnotherNameOrNoTime) {
  for (const auto& [vocab, question] :
       {std::pair{Credits(), "what was smith's first tv series?"},
        std::pair{UndatedCredits(), "what was his first tv series?"}}) {
    EXPECT_FALSE(testing::ParseOnJune15(vocab, question).complete) << question;
  }
}

}  // namespace
}  // namespace ks::answer
