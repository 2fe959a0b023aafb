// Yes or no columns named by their noun with a word before it that says what kind the thing is:
// "had a speed limit" over limit, "on days with a speed limit", "without a speed limit".
#include <gtest/gtest.h>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

// One row per day of two years: a yes or no column limit, a count of crashes, and a text column
// of weather whose cells a word before the noun might name.
Vocab QualifiedFlagDays() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({"source_id": 44, "tables": [
      {"ref": "roads", "rows": 200, "columns": [
        {"name": "year", "kind": "number", "distinct": 2, "samples": ["2001", "2002"]},
        {"name": "day", "kind": "number", "distinct": 100, "samples": ["1", "2", "3"]},
        {"name": "limit", "kind": "text", "distinct": 2, "filled": 200, "samples": ["no", "yes"]},
        {"name": "weather", "kind": "text", "distinct": 2, "filled": 200,
         "samples": ["rain", "dry"]},
        {"name": "crashes", "kind": "number", "samples": ["9", "11", "4"]}]}]})"));
}

TEST(ReaderFlagQualified, ReadsTheFlagBehindAQualifyingWord) {
  testing::ExpectReadings(QualifiedFlagDays(),
                          {
                              {"how many days had a speed limit in 2001?",
                               "roads",
                               {"count(*)"},
                               {},
                               {"limit = yes", "year = 2001"},
                               true},
                              {"what was the average number of crashes on days with a speed limit?",
                               "roads",
                               {"avg(crashes)"},
                               {},
                               {"limit = yes"},
                               true},
                              {"how many days were without a speed limit?",
                               "roads",
                               {"count(*)"},
                               {},
                               {"limit = no"},
                               true},
                          });
}

TEST(ReaderFlagQualified, LeavesWordsThatSaySomethingElse) {
  testing::ExpectReadings(
      QualifiedFlagDays(),
      {
          // The word before the noun is a cell of another column: it may keep rainy days too.
          {"how many days had a rain limit?",
           "roads",
           {"count(*)"},
           {"limit"},
           {"weather = rain"},
           false},
          // The word picks out how much of the thing, which a yes or no cannot say.
          {"how many days had a higher limit?", "roads", {"count(*)"}, {"limit"}, {}, false},
      });
}

}  // namespace
}  // namespace ks::answer
