// "The most popular party" over a table that keeps no figure of popularity is the party that
// stands on the most rows; beside sales or votes, or of a column naming each row once, it is left
// unread.
#include <gtest/gtest.h>

#include <string_view>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "base/strings.h"

namespace ks::answer {
namespace {

// Office holders with the party of each; `figures` adds columns after them.
Vocab OfficeHolders(std::string_view figures) {
  return testing::FileVocab(StrCat(R"json(
      {"ref": "holders", "rows": 5, "columns": [
        {"name": "name", "kind": "text", "distinct": 5, "filled": 5,
         "samples": ["Ann Lee", "Bob Stone", "Cara Diaz", "Dan Hart", "Eve Moss"]},
        {"name": "party", "kind": "text", "distinct": 3, "filled": 5,
         "samples": ["Union", "Reform", "Labour"]})json",
                                   figures, "]}"),
                            71);
}

TEST(ReaderSuperlativePopular, RanksValuesByHowOftenTheyStandWhereNoFigureTellsPopularity) {
  testing::ExpectReadings(
      OfficeHolders(""),
      {
          {"what is the most popular party?", "holders", {"count(*)"}, {"party"}, {}, true, "1"},
          {"which party is the most popular?", "holders", {"count(*)"}, {"party"}, {}, true, "1"},
          {"what was the least popular party?",
           "holders",
           {"count(*)"},
           {"party"},
           {},
           true,
           "1 asc"},
          // Each name stands once: every row would be as popular as the next.
          {"what is the most popular name?", "holders", {}, {"name"}, {}, false},
      });
  // Votes may be what makes a party popular.
  testing::ExpectReadings(
      OfficeHolders(
          R"json(, {"name": "votes", "kind": "number", "db_type": "BIGINT", "filled": 5})json"),
      {
          {"what is the most popular party?", "holders", {}, {"party"}, {}, false},
      });
}

}  // namespace
}  // namespace ks::answer
