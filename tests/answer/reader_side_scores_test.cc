// Matches kept with each side's team and score in a pair of columns: "on average how many goals
// did the away team score" is the side's average score.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

Vocab Matches() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({"source_id": 74, "tables": [
      {"ref": "matches", "rows": 500, "columns": [
        {"name": "date", "kind": "date"},
        {"name": "league", "kind": "text", "distinct": 2, "samples": ["Premier", "Second"]},
        {"name": "home_team", "kind": "text", "samples": ["Rovers", "United", "City"]},
        {"name": "away_team", "kind": "text", "samples": ["Albion", "Town", "Athletic"]},
        {"name": "home_score", "kind": "number", "samples": ["2", "0", "3"]},
        {"name": "away_score", "kind": "number", "samples": ["1", "1", "0"]}]}]})"));
}

TEST(SideScores, TheSidesScoreAveragedWhereAnAverageIsSaid) {
  testing::ExpectReadings(Matches(), {
                                         {"on average how many goals did the away team score?",
                                          "matches",
                                          {"avg(away_score)"},
                                          {},
                                          {},
                                          true},
                                         {"how many goals did the home team score on average?",
                                          "matches",
                                          {"avg(home_score)"},
                                          {},
                                          {},
                                          true},
                                     });
  // With no average the goals of many matches are asked as one figure a score cannot be.
  const Parsed total = Parse(Matches(), "how many goals did the away team score?",
                             Calendar{.today = absl::CivilDay(2025, 6, 15)});
  EXPECT_FALSE(total.complete) << total.Json().dump();
}

}  // namespace
}  // namespace ks::answer
