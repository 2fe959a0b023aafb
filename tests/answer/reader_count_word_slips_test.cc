// Questions of how many typed with "where" for "were" or with the counted noun in the singular
// ("how many song were", "the number of song released"):
// read as meant where the mended question reads whole, and left as typed where "where" opens a
// clause or the noun is no slip.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/count_word_slips.h"
#include "answer/reader.h"
#include "answer/reader_text.h"

namespace ks::answer {
namespace {

using ::testing::Contains;
using testing::FilterTexts;
using ::testing::HasSubstr;
using testing::MeasureTexts;

// A list of a band's songs, one row each, with the points each was awarded.
constexpr std::string_view kSongs = R"({"ref": "releases", "rows": 8, "columns": [
    {"name": "year", "kind": "number", "distinct": 5, "filled": 8},
    {"name": "title", "kind": "text", "distinct": 8, "filled": 8,
     "samples": ["Time Out", "Sweat It Out", "Blue Sky", "Red Rain", "Green Door", "Sundown",
                 "Moonrise", "Last Call"]},
    {"name": "points", "kind": "number", "distinct": 8, "filled": 8}]})";

Parsed ReadCount(std::string_view question) {
  return Parse(testing::FileVocab(kSongs, 12), question,
               Calendar{.today = absl::CivilDay(2025, 6, 15)});
}

TEST(CountWordSlips, ReadsTheQuestionAsMeant) {
  struct Case {
    std::string_view question;
    std::vector<std::string> filters;
    std::string note;
  };
  const Case cases[] = {
      {"how many song were released in 1991?", {"year = 1991"}, "“song” read as “songs”"},
      {"what is the number of song released in 1991?", {"year = 1991"}, "“song” read as “songs”"},
      {"how many songs where released in 1991?", {"year = 1991"}, "“where” read as “were”"},
      {"how many songs where awarded more than 20 points?",
       {"points > 20"},
       "“where” read as “were”"},
      {"how many songs where there?", {}, "“where” read as “were”"},
      {"how many songs wer released in 1991?", {"year = 1991"}, "“wer” read as “were”"},
      {"how many songs were released befre 1991?", {"year < 1991"}, "“befre” read as “before”"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    const Parsed parsed = ReadCount(c.question);
    EXPECT_TRUE(parsed.complete);
    EXPECT_EQ(FilterTexts(parsed.choices), c.filters);
    EXPECT_EQ(MeasureTexts(parsed.choices), std::vector<std::string>{"count(*)"});
    EXPECT_THAT(parsed.choices.notes, Contains(HasSubstr(c.note)));
  }
}

TEST(CountWordSlips, ReadsAMisspeltVerbAsMeant) {
  const Parsed parsed = ReadCount("how many points did Blue Sky recieve?");
  EXPECT_TRUE(parsed.complete);
  EXPECT_EQ(FilterTexts(parsed.choices), std::vector<std::string>{"title = Blue Sky"});
  EXPECT_THAT(parsed.choices.notes, Contains(HasSubstr("“recieve” read as “receive”")));
}

TEST(CountWordSlips, LeavesWordsThatAreNoSlip) {
  // Each word is left over, as a reading that missed it would leave it.
  const std::string_view questions[] = {
      // "where" opens a clause with its own subject, or asks where.
      "how many songs where the crowd sang along?",
      "how many songs where there is a chorus?",
      "where were the songs played?",
      // A noun whose plural is irregular, or no noun before a verb.
      "how many people were there?",
      "how many song titles are there?",
      "what is the number of song titles?",
      // A word of English a letter short of an everyday word.
      "how many songs did they produce?",
      "how many pints were sold?",
  };
  for (const std::string_view question : questions) {
    SCOPED_TRACE(question);
    std::string fixed;
    std::vector<std::string> notes;
    EXPECT_FALSE(internal::MendCountWords(
        question, {"where", "song", "people", "crowd", "chorus", "titles", "produce", "pints"},
        fixed, notes));
    EXPECT_TRUE(notes.empty());
  }
  // A word the reading took is never mended.
  std::string fixed;
  std::vector<std::string> notes;
  EXPECT_FALSE(internal::MendCountWords("how many song were released in 1991?", {}, fixed, notes));
}

}  // namespace
}  // namespace ks::answer
