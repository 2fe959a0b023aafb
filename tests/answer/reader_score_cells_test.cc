// Conditions on a column of scores kept as text: a score said in the question, a figure of the
// scores set against a number, the margin of the games of one outcome, and the readings left
// alone where the cells do not say enough.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/check.h"
#include "answer/reader.h"
#include "answer/reader_text.h"
#include "answer/score_cells.h"
#include "base/strings.h"

namespace ks::answer {
namespace {

using testing::ExpectReadings;
using testing::FileVocab;
using testing::FilterTexts;

// One team's season: the outcome leads each score, and the order of the two numbers varies.
constexpr std::string_view kSeason = R"({"ref": "season", "rows": 5, "columns": [
    {"name": "Date", "kind": "text", "distinct": 5, "filled": 5,
     "samples": ["September 2", "September 9", "September 16", "October 1", "October 8"]},
    {"name": "Opponent", "kind": "text", "distinct": 5, "filled": 5,
     "samples": ["Oxbridge", "Kelso", "Ardmore", "Penrith", "Dunmore"]},
    {"name": "Result", "kind": "text", "samples": ["W 48–12", "L 10–24", "W 14–13", "T 7–7"]},
    {"name": "Attendance", "kind": "number", "samples": ["50210", "41000"]}]})";

// A round of a cup: the two sides in columns of their own, the home side's number first.
constexpr std::string_view kTies = R"({"ref": "ties", "rows": 6, "columns": [
    {"name": "Home Team", "kind": "text", "distinct": 6, "filled": 6,
     "samples": ["Aylesbury", "Burscough", "Dover", "Margate"]},
    {"name": "Score", "kind": "text", "samples": ["2–2", "5–0", "0–3", "0–2", "2–0"]},
    {"name": "Away Team", "kind": "text", "distinct": 6, "filled": 6,
     "samples": ["Windsor", "Wakefield", "Forest Green", "Tamworth"]}]})";

// Hockey games: the visitor is written first, in the score as in the columns.
constexpr std::string_view kVisits = R"({"ref": "visits", "rows": 4, "columns": [
    {"name": "Visitor", "kind": "text", "samples": ["Toronto", "Montreal", "Chicago"]},
    {"name": "Score", "kind": "text", "samples": ["4–1", "5–3", "1–5"]},
    {"name": "Home", "kind": "text", "samples": ["Chicago", "Boston", "Montreal"]}]})";

TEST(ScoreSaid, FindsTwoNumbersJoinedByADashStandingApart) {
  struct Case {
    const char* lowered;
    std::optional<std::pair<int, int>> score;
  };
  const Case cases[] = {
      {"in what stadium did finland defeat san marino 8-0?", std::pair{8, 0}},
      {"the first game to have a 0–2 score", std::pair{0, 2}},
      {"when was the score 67 - 63", std::pair{67, 63}},
      {"which game ended 115-86.", std::pair{115, 86}},
      // A season, a date, a record of three numbers and a decimal are no score.
      {"who won in 1992-93", std::nullopt},
      {"what happened on 2008-03-04", std::nullopt},
      {"a record of 10-2-1", std::nullopt},
      {"a time of 1.5-2", std::nullopt},
      {"how many games were played", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<SaidScore> said = ScoreSaidIn(c.lowered);
    ASSERT_EQ(said.has_value(), c.score.has_value()) << c.lowered;
    if (!said) continue;
    EXPECT_EQ(std::pair(said->first, said->second), *c.score) << c.lowered;
  }
}

TEST(ScoreConditions, KeepTheGamesOfTheScoreOrFigureSaid) {
  ExpectReadings(
      FileVocab(kSeason, 8),
      {
          // The cells lead with the outcome: the order of the numbers said is no
          // guide, so the larger and the smaller are matched.
          {.question = "how many games had a result of 12-48?",
           .table = "season",
           .measures = {"count(*)"},
           .filters = {"high(Result) = 48", "low(Result) = 12"},
           .complete = true},
          {.question = "how many games were won by more than 5 points?",
           .table = "season",
           .measures = {"count(*)"},
           .filters = {"Result starts_with w", "margin(Result) > 5"},
           .complete = true},
          {.question = "how many games were lost by 10 or more points?",
           .table = "season",
           .measures = {"count(*)"},
           .filters = {"Result starts_with l", "margin(Result) >= 10"},
           .complete = true},
          // The winner's number is the larger, whichever the cell writes first; a number may be
          // said in words.
          {.question = "in how many games did the winning team score at least twenty points?",
           .table = "season",
           .measures = {"count(*)"},
           .filters = {"high(Result) >= 20"},
           .complete = true},
          {.question = "in how many games did the losing team score fewer than 10 points?",
           .table = "season",
           .measures = {"count(*)"},
           .filters = {"low(Result) < 10"},
           .complete = true},
          {.question = "how many games had a total score of at least 30?",
           .table = "season",
           .measures = {"count(*)"},
           .filters = {"total(Result) >= 30"},
           .complete = true},
          {.question = "in how many games did both teams score less than 10 points each?",
           .table = "season",
           .measures = {"count(*)"},
           .filters = {"high(Result) < 10"},
           .complete = true},
      });
  ExpectReadings(FileVocab(kTies, 9),
                 {
                     // Said with no outcome over cells without one: the home side's number first,
                     // as the question says it.
                     {.question = "how many ties had a 0-2 score?",
                      .table = "ties",
                      .measures = {"count(*)"},
                      .filters = {"first(Score) = 0", "second(Score) = 2"},
                      .complete = true},
                     // Said with a winning verb: the winner's number first, whichever side won.
                     {.question = "which away team won 3-0?",
                      .table = "ties",
                      .groupings = {"Away Team"},
                      .filters = {"high(Score) = 3", "low(Score) = 0"},
                      .complete = false},
                     // Home and away kept apart: a margin won by is either side's.
                     {.question = "how many ties were won by more than 2 goals?",
                      .table = "ties",
                      .measures = {"count(*)"},
                      .filters = {"margin(Score) > 2"},
                      .complete = true},
                     // One side's number: the side's team stands on the same side of the score.
                     {.question = "who was the only away team to score 3 goals?",
                      .table = "ties",
                      .filters = {"second(Score) = 3"},
                      .complete = true},
                     {.question = "how many home teams scored more than 2 goals?",
                      .table = "ties",
                      .measures = {"count_distinct(Home Team)"},
                      .filters = {"first(Score) > 2"},
                      .complete = true},
                     {.question = "how many ties had a score difference greater than 2?",
                      .table = "ties",
                      .measures = {"count(*)"},
                      .filters = {"margin(Score) > 2"},
                      .complete = true},
                 });
}

TEST(ScoreConditions, ReadsTheSideWhereverTheTableWritesItFirst) {
  ExpectReadings(FileVocab(kVisits, 10),
                 {
                     {.question = "how many home teams scored more than 4 goals?",
                      .table = "visits",
                      .measures = {"count_distinct(Home)"},
                      .filters = {"second(Score) > 4"},
                      .complete = true},
                 });
}

TEST(ScoreConditions, MarginOfTheGamesOfOneOutcome) {
  const Parsed parsed =
      Parse(FileVocab(kSeason, 8), "what is the least amount of points they won by?",
            Calendar{.today = absl::CivilDay(2025, 6, 15)});
  ASSERT_EQ(parsed.choices.measures.size(), 1u) << parsed.Json().dump();
  EXPECT_EQ(parsed.choices.measures.front().pair, "margin");
  EXPECT_EQ(parsed.choices.measures.front().agg, "min");
  EXPECT_EQ(FilterTexts(parsed.choices), std::vector<std::string>{"Result starts_with w"});
}

TEST(ScoreConditions, LeftAloneWhereTheCellsDoNotSayEnough) {
  // One team's games without the outcome in the cells: who won by 3 is not told.
  const std::string plain =
      R"({"ref": "games", "rows": 3, "columns": [
          {"name": "Opponent", "kind": "text", "samples": ["Malta", "Wales"]},
          {"name": "Score", "kind": "text", "samples": ["2–0", "1–3"]}]})";
  // Records of wins and losses have the shape of scores but are none.
  const std::string records =
      R"({"ref": "seasons", "rows": 3, "columns": [
          {"name": "Season", "kind": "number", "samples": ["2001", "2002"]},
          {"name": "Record", "kind": "text", "samples": ["10–2", "8–4"]}]})";
  // The goals kept in a number column of their own are the place to read a figure.
  const std::string goals =
      R"({"ref": "games", "rows": 3, "columns": [
          {"name": "Opponent", "kind": "text", "samples": ["Malta", "Wales"]},
          {"name": "Score", "kind": "text", "samples": ["2–0", "1–3"]},
          {"name": "Goals", "kind": "number", "samples": ["2", "1"]}]})";
  // The score after both teams: which number is whose is not told.
  const std::string sides_before =
      R"({"ref": "games", "rows": 3, "columns": [
          {"name": "Home team", "kind": "text", "samples": ["Malta", "Wales"]},
          {"name": "Away team", "kind": "text", "samples": ["Italy", "Spain"]},
          {"name": "Score", "kind": "text", "samples": ["2–0", "1–3"]}]})";
  struct Case {
    std::string table;
    const char* question;
  };
  const Case cases[] = {
      {sides_before, "how many away teams scored more than 2 goals?"},
      {plain, "how many games were won by more than 3 goals?"},
      {records, "how many seasons had a total of more than 12?"},
      {records, "which season was 10-2?"},
      {goals, "how many games had a total of more than 2 goals?"},
      // A count of things that many games share is not a count of the games kept.
      {std::string(kSeason), "how many results had a score difference greater than 5?"},
  };
  for (const Case& c : cases) {
    const Parsed parsed =
        Parse(FileVocab(c.table, 8), c.question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
    for (const Filter& filter : parsed.choices.filters) {
      EXPECT_TRUE(filter.pair.empty()) << c.question << " " << parsed.Json().dump();
    }
  }
}

TEST(ScoreConditionCheck, PassesOnlyANumberComparedWithAFigureThatSuitsTheCells) {
  const Vocab vocab = FileVocab(kSeason, 8);
  struct Case {
    Filter filter;
    bool passes;
  };
  const Case cases[] = {
      {{.column = "Result", .op = ">", .values = {5}, .pair = "margin"}, true},
      {{.column = "Result", .op = "between", .values = {3, 7}, .pair = "total"}, true},
      {{.column = "Result", .op = "=", .values = {2, 3}, .pair = "high"}, true},
      // A figure of years, a text, a test of text and a column of no scores are refused.
      {{.column = "Result", .op = ">", .values = {5}, .pair = "span"}, false},
      {{.column = "Result", .op = "=", .values = {"W"}, .pair = "first"}, false},
      {{.column = "Result", .op = "contains", .values = {1}, .pair = "margin"}, false},
      {{.column = "Opponent", .op = ">", .values = {5}, .pair = "margin"}, false},
      {{.column = "Result", .op = ">", .values = {5}, .pair = "ratio"}, false},
  };
  for (const Case& c : cases) {
    Choices choices{
        .table = "season", .measures = {{.column = "*", .agg = "count"}}, .filters = {c.filter}};
    const std::optional<Invalid> invalid =
        Check(vocab, choices, Calendar{.today = absl::CivilDay(2025, 6, 15)});
    EXPECT_EQ(!invalid.has_value(), c.passes)
        << c.filter.pair << " " << c.filter.op << ": " << (invalid ? invalid->what() : "");
  }
}

}  // namespace
}  // namespace ks::answer
