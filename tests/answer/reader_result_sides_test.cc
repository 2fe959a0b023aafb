// Wins and losses over a side's games, read from the side's own results: "won by Rovers" is a
// game the side lost, "lost to Rovers" one it lost, and an outcome whose side the words do not
// tell ("wins for Rovers", "wins did Rovers have") is declined. "This season" keeps every row
// only where the games may be of one season, and a season named by its years ("the 2019-20
// season") is never read as a financial year.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "base/strings.h"

namespace ks::answer {
namespace {

struct ResultSideCase {
  std::string question;
  // Empty for a question the reader must leave incomplete.
  std::vector<std::string> filters = {};
};

void ExpectSideCounts(const Vocab& vocab, const std::vector<ResultSideCase>& cases) {
  // Financial years from April, so that a pair of years could be read as one.
  const Calendar calendar{.fy_start = 4, .today = absl::CivilDay(2025, 6, 15)};
  for (const ResultSideCase& c : cases) {
    SCOPED_TRACE(c.question);
    const Parsed parsed = Parse(vocab, c.question, calendar);
    if (c.filters.empty()) {
      EXPECT_FALSE(parsed.complete)
          << parsed.choices.Json() << ::testing::PrintToString(parsed.hints);
      continue;
    }
    ASSERT_TRUE(parsed.complete) << parsed.choices.Json();
    EXPECT_EQ(testing::MeasureTexts(parsed.choices), std::vector<std::string>{"count(*)"});
    std::vector<std::string> filters = testing::FilterTexts(parsed.choices);
    std::sort(filters.begin(), filters.end());
    std::vector<std::string> want = c.filters;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(filters, want);
    EXPECT_EQ(testing::PeriodText(parsed.choices.period), testing::PeriodText(std::nullopt));
  }
}

// A side's games dated by `dates` (every one sampled), its results one letter each, with `more`
// columns.
Vocab SideGames(std::string_view dates, std::string_view more = "") {
  const size_t date_count = std::count(dates.begin(), dates.end(), ',') + 1;
  return testing::FileVocab(
      StrCat(R"({"ref": "games", "rows": )", date_count, R"(, "columns": [
      {"name": "Date", "kind": "date", "distinct": )",
             date_count, R"(, "filled": )", date_count, R"(, "samples": [)", dates, R"(]},
      {"name": "Opponent", "kind": "text", "distinct": 4, "filled": 8,
       "samples": ["Rovers", "City", "United", "Town"]},
      {"name": "Venue", "kind": "text", "distinct": 2, "filled": 8, "samples": ["Home", "Away"]},)",
             more, R"(
      {"name": "Result", "kind": "text", "distinct": 3, "filled": 8, "samples": ["W", "L", "D"]},
      {"name": "Score", "kind": "text", "distinct": 6, "filled": 8,
       "samples": ["2-1", "0-3", "1-2", "1-1", "3-0", "0-1"]}]})"),
      5);
}

// August to May: one season running into the next year.
constexpr std::string_view kSideOneSeason =
    R"("2019-08-03", "2019-09-14", "2019-11-30", "2020-02-08", "2020-05-16")";
// Two Augusts a year apart: the starts of two seasons.
constexpr std::string_view kSideTwoSeasons =
    R"("2019-08-03", "2019-08-10", "2019-09-07", "2020-08-07", "2020-08-14")";

TEST(ReaderResultSides, AnOpponentsOutcomeIsTheSidesOtherOutcome) {
  ExpectSideCounts(
      SideGames(kSideOneSeason),
      {
          {"how many games were won by Rovers?", {"Opponent = Rovers", "Result = L"}},
          {"how many wins by the Rovers were there", {"Opponent = Rovers", "Result = L"}},
          {"how many games were lost by Rovers", {"Opponent = Rovers", "Result = W"}},
          {"how many games were drawn by Rovers", {"Opponent = Rovers", "Result = D"}},
          // The side's own outcomes against the opponent.
          {"how many games did they lose to Rovers?", {"Opponent = Rovers", "Result = L"}},
          {"how many games were won against Rovers", {"Opponent = Rovers", "Result = W"}},
          {"how many wins over Rovers", {"Opponent = Rovers", "Result = W"}},
          // The opponent's outcomes said so that either side may be meant, or as the
          // opponent's own, are declined.
          {"how many wins for Rovers?"},
          {"how many wins did Rovers have?"},
          {"how many games did Rovers win?"},
          {"how many games were they beaten by Rovers?"},
      });
}

TEST(ReaderResultSides, ThisSeasonIsEveryRowOnlyOfOneSeasonsGames) {
  ExpectSideCounts(SideGames(kSideOneSeason),
                   {
                       {"how many games did they lose this season?", {"Result = L"}},
                       {"how many wins during the season", {"Result = W"}},
                       {"how many games did they win in the 2019-20 season?", {"Result = W"}},
                   });
  const std::vector<Vocab> several = {
      SideGames(kSideTwoSeasons),
      SideGames(R"("2018-08-04", "2019-02-09", "2020-05-16")"),
      SideGames(kSideOneSeason, R"({"name": "Year", "kind": "number", "db_type": "BIGINT",
       "distinct": 2, "filled": 8, "samples": ["2019", "2020"]},)"),
  };
  for (const Vocab& vocab : several) {
    ExpectSideCounts(vocab, {
                                {"how many games did they lose this season?"},
                                {"how many wins during the season"},
                                {"how many losses over the course of the season?"},
                                // Never the financial year April 2019 to April 2020.
                                {"how many games did they win in the 2019-20 season?"},
                            });
  }
  // Games of 2021 lie outside the season named.
  ExpectSideCounts(SideGames(R"("2021-08-07", "2021-10-02", "2022-03-05")"),
                   {{"how many games did they win in the 2019-20 season?"}});
}

}  // namespace
}  // namespace ks::answer
