// A count asked between two named things ("how many years between Tony Lazzeri and Jim Tabor")
// is no count of the rows that name them.
#include <gtest/gtest.h>

#include <string_view>

#include "answer/reader.h"
#include "answer/reader_text.h"

namespace ks::answer {
namespace {

// Home runs hit on a day, one row a player.
constexpr std::string_view kHomers = R"({"ref": "homers", "rows": 4, "columns": [
    {"name": "player", "kind": "text", "distinct": 4,
     "samples": ["Tony Lazzeri", "Jim Tabor", "Rudy York", "Jim Gentile"]},
    {"name": "team", "kind": "text", "distinct": 3,
     "samples": ["New York Yankees", "Boston Red Sox", "Baltimore Orioles"]},
    {"name": "year", "kind": "number", "samples": ["1936", "1939", "1946", "1961"]}]})";

Vocab HomersTable() { return testing::FileVocab(kHomers, 93); }

TEST(CountBetweenTwoNamed, IsNoCountOfTheirRows) {
  const char* const questions[] = {
      "how many years was there in between tony lazzeri and jim tabor?",
      "how many players were between tony lazzeri and jim gentile?",
  };
  for (const char* question : questions) {
    const Parsed parsed = Parse(HomersTable(), question, Calendar{});
    EXPECT_FALSE(parsed.complete) << question << " " << parsed.Json().dump();
  }
}

TEST(CountBetweenTwoNamed, LeavesRangesAndBothNamedAlone) {
  testing::ExpectReadings(HomersTable(), {
                                             // A range of numbers is no pair of named things.
                                             {"how many players were there between 1936 and 1950?",
                                              "homers",
                                              {"count_distinct(player)"},
                                              {},
                                              {"year between 1936|1950"},
                                              true},
                                         });
}

}  // namespace
}  // namespace ks::answer
