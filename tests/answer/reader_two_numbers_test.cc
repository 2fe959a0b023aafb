// Text cells of two numbers: scores ("W 31–17", "2–1 (a.e.t.)") and spans of years
// ("1954–1965"). Which columns read so, which figures the questions take from them, the SQL of
// those figures and the checker's limits.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/check.h"
#include "answer/reader.h"
#include "answer/reader_text.h"
#include "answer/sql_dialect.h"
#include "answer/two_numbers.h"
#include "base/errors.h"
#include "base/strings.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

using testing::FilterTexts;

Vocab OneTwoNumbersTable(std::string_view engine, std::string_view table) {
  return reader::VocabFromJson(
      nlohmann::json::parse(StrCat(R"({"source_id": 8, "kind": "file", "engine": ")", engine,
                                   R"(", "tables": [)", table, "]}")));
}

// A season's games: each row one opponent, the score kept as text with the outcome letter.
constexpr std::string_view kGames = R"({"ref": "games", "rows": 4, "columns": [
    {"name": "Opponent", "kind": "text", "distinct": 4, "filled": 4,
     "samples": ["Oxbridge", "Kelso", "Ardmore", "Penrith"]},
    {"name": "Venue", "kind": "text", "samples": ["Home", "Away"]},
    {"name": "Score", "kind": "text", "samples": ["W 31–17", "L 10–24", "W 45–3", "T 14–14"]},
    {"name": "Attendance", "kind": "number", "samples": ["50210", "41000"]}]})";

// Players' spells with their clubs, each spell one text cell of two years.
constexpr std::string_view kSpells = R"({"ref": "spells", "rows": 3, "columns": [
    {"name": "Player", "kind": "text", "distinct": 3, "filled": 3,
     "samples": ["Ann Vale", "Joe Lark", "Ida Brook"]},
    {"name": "Team", "kind": "text", "samples": ["Falcons", "Rovers"]},
    {"name": "Years", "kind": "text", "samples": ["1954–1965", "1960–1968", "1970–1972"]}]})";

// One player's career, a club a row: "how many years" names the column Years, which is read as
// the count of its different cells before the years are known to be spans.
constexpr std::string_view kCareer = R"({"ref": "career", "rows": 3, "columns": [
    {"name": "Club", "kind": "text", "distinct": 3, "filled": 3,
     "samples": ["Falcons", "Rovers", "Harriers"]},
    {"name": "Years", "kind": "text", "distinct": 3, "filled": 3,
     "samples": ["1954–1960", "1960–1968", "1968–1972"]},
    {"name": "Apps", "kind": "number", "distinct": 3, "filled": 3}]})";

VColumn TextColumn(std::vector<std::string> samples) {
  VColumn column;
  column.name = "Cells";
  column.kind = "text";
  column.samples = std::move(samples);
  return column;
}

TEST(PairKind, ReadsAColumnOnlyWhenEverySampledCellHasTheShape) {
  struct Case {
    std::vector<std::string> samples;
    PairKind kind;
  };
  const Case cases[] = {
      {{"3–1", "0-0", "2:4"}, PairKind::kScore},
      {{"W 23-2", "L 7–10", "D 1—1"}, PairKind::kScore},
      {{"2–1 (a.e.t.)", "1–1 (4–3 p)", "0–2"}, PairKind::kScore},
      {{"1954–1965", "1999-2006", "2001–2001"}, PairKind::kYears},
      // A game called off has no score; a span without its years is no span.
      {{"W 28–21", "canceled", "L 27–21"}, PairKind::kScore},
      {{"1954–1965", "unknown"}, PairKind::kNone},
      {{"canceled", "–"}, PairKind::kNone},
      // One cell of another shape leaves the whole column as text.
      {{"3–1", "postponed to 4 May"}, PairKind::kNone},
      {{"1954–1965", "1999–"}, PairKind::kNone},
      {{"1954–1965", "1999–present"}, PairKind::kNone},
      {{"3–1", "3–1–2"}, PairKind::kNone},
      {{"1.5–2", "3–1"}, PairKind::kNone},
      // A span that ends before it starts is no span, and years are no score.
      {{"1965–1954"}, PairKind::kNone},
      {{"1954–1965", "3–1"}, PairKind::kNone},
      {{}, PairKind::kNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PairKindOf(TextColumn(c.samples)), c.kind) << ::testing::PrintToString(c.samples);
  }
  VColumn numbers = TextColumn({"3–1"});
  numbers.kind = "number";
  EXPECT_EQ(PairKindOf(numbers), PairKind::kNone);
}

TEST(ScoreFigures, ReadsTheMarginOrTotalOfTheScores) {
  const Vocab games = OneTwoNumbersTable("duckdb", kGames);
  struct Case {
    const char* question;
    const char* pair;
    const char* agg;
    std::vector<std::string> filters;
  };
  const Case cases[] = {
      {"what was the difference in score in the game against oxbridge?",
       "margin",
       "max",
       {"Opponent = Oxbridge"}},
      {"what was the difference in scores from the game against kelso?",
       "margin",
       "max",
       {"Opponent = Kelso"}},
      // A difference said of the game, with no figure named, is its margin.
      {"what was the difference in the game against penrith?",
       "margin",
       "max",
       {"Opponent = Penrith"}},
      {"what was the margin of victory against ardmore?",
       "margin",
       "max",
       {"Opponent = Ardmore", "Score starts_with w"}},
      // The cells say who won: a victory's margin is one of the games won.
      {"what was the biggest margin of victory?", "margin", "max", {"Score starts_with w"}},
      {"what was the largest margin of defeat?", "margin", "max", {"Score starts_with l"}},
      {"what was the narrowest margin?", "margin", "min", {}},
      {"how many points were scored in total in the game against kelso?",
       "total",
       "sum",
       {"Opponent = Kelso"}},
      {"how many points were scored in total?", "total", "sum", {}},
  };
  for (const Case& c : cases) {
    const Parsed parsed = testing::ParseOnJune15(games, c.question);
    ASSERT_EQ(parsed.choices.measures.size(), 1u) << c.question << " " << parsed.Json().dump();
    const Measure& measure = parsed.choices.measures.front();
    EXPECT_EQ(measure.column, "Score") << c.question;
    EXPECT_EQ(measure.pair, c.pair) << c.question;
    EXPECT_EQ(measure.agg, c.agg) << c.question;
    EXPECT_EQ(FilterTexts(parsed.choices), c.filters) << c.question;
    EXPECT_TRUE(parsed.choices.columns.empty()) << c.question;
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
  }
}

TEST(ScoreFigures, LeavesTheScoresAloneWhereTheyAreNotAskedOrNotReadable) {
  struct Case {
    std::string_view engine;
    std::string_view table;
    const char* question;
  };
  // The same games, the goals kept apart in a number column of their own.
  const std::string kept_apart =
      StrCat(R"({"ref": "games", "rows": 4, "columns": [)",
             R"({"name": "Opponent", "kind": "text", "samples": ["Oxbridge", "Kelso"]},)",
             R"({"name": "Score", "kind": "text", "samples": ["3–1", "0–2"]},)",
             R"({"name": "Goals", "kind": "number", "samples": ["3", "0"]}]})");
  // Cells of the same shape that are no score: a record of wins and losses.
  const std::string records =
      StrCat(R"({"ref": "seasons", "rows": 3, "columns": [)",
             R"({"name": "Season", "kind": "number", "samples": ["2001", "2002"]},)",
             R"({"name": "Record", "kind": "text", "samples": ["10–2", "8–4"]}]})");
  const Case cases[] = {
      {"duckdb", records, "how many points were scored in total?"},
      // One side's points are not told apart by the score.
      {"duckdb", kGames, "how many points were scored by the home side?"},
      {"duckdb", kGames, "how many points were scored in total for kelso?"},
      // The score itself is asked, not a figure of it.
      {"duckdb", kGames, "what was the score against kelso?"},
      // A row's margin needs the row named.
      {"duckdb", kGames, "what was the margin of victory?"},
      {"duckdb", kGames, "what was the difference in the game?"},
      {"duckdb", kept_apart, "how many goals were scored in total?"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = testing::ParseOnJune15(OneTwoNumbersTable(c.engine, c.table), c.question);
    for (const Measure& measure : parsed.choices.measures) {
      EXPECT_TRUE(measure.pair.empty()) << c.question << " " << parsed.Json().dump();
    }
  }
}

TEST(SpanHeld, ReadsTheYearsBetweenTheTwoOfTheRowNamed) {
  static const Vocab kSpellsRead = OneTwoNumbersTable("duckdb", kSpells);
  static const Vocab kCareerLoaded = testing::FileVocab(kCareer, 18);
  struct Case {
    const Vocab* vocab;
    const char* question;
  };
  const Case cases[] = {
      {&kSpellsRead, "how long was ann vale with the falcons?"},
      {&kSpellsRead, "how many years was joe lark with the rovers?"},
      {&kCareerLoaded, "how many years did he play for the rovers?"},
      {&kCareerLoaded, "how long did he play for the harriers?"},
  };
  for (const auto& [vocab, question] : cases) {
    const Parsed parsed = testing::ParseOnJune15(*vocab, question);
    ASSERT_EQ(parsed.choices.measures.size(), 1u) << question << " " << parsed.Json().dump();
    EXPECT_EQ(parsed.choices.measures.front().pair, "span") << question;
    EXPECT_EQ(parsed.choices.measures.front().column, "Years") << question;
    EXPECT_TRUE(parsed.complete) << question << " " << parsed.Json().dump();
  }

  // A spell still open has no length yet.
  const std::string open = StrCat(
      R"({"ref": "spells", "rows": 2, "columns": [)",
      R"({"name": "Player", "kind": "text", "distinct": 2, "filled": 2, "samples": ["Ann Vale", "Joe Lark"]},)",
      R"({"name": "Years", "kind": "text", "samples": ["1954–1965", "1999–present"]}]})");
  const Parsed still_open = testing::ParseOnJune15(OneTwoNumbersTable("duckdb", open),
                                                   "how many years did joe lark play?");
  for (const Measure& measure : still_open.choices.measures) EXPECT_TRUE(measure.pair.empty());
}

TEST(PairFigureSql, TakesTheTwoNumbersApart) {
  const SqlDialect duck = SqlDialect::For("duckdb");
  const Measure margin{.column = "Score", .agg = "max", .pair = "margin"};
  const std::string figure = duck.Aggregate(margin);
  EXPECT_EQ(figure.find("MAX(ABS("), 0u) << figure;
  EXPECT_NE(figure.find("regexp_extract(\"Score\""), std::string::npos) << figure;
  EXPECT_NE(
      duck.Aggregate({.column = "Years", .agg = "max", .pair = "span"}).find(", 2) AS INTEGER) - "),
      std::string::npos);
  EXPECT_NE(SqlDialect::For("postgres").Aggregate(margin).find("regexp_match("), std::string::npos);
  EXPECT_THROW(duck.Aggregate({.column = "Score", .agg = "count", .pair = "margin"}),
               InvalidArgument);
}

TEST(PairFigureCheck, PassesOnlyAFigureThatSuitsTheCells) {
  const Calendar calendar{.today = absl::CivilDay(2025, 6, 15)};
  struct Case {
    std::string_view engine;
    std::string_view table;
    Measure measure;
    std::string problem;  // a part of the problems, "" when the choices pass
  };
  const Case cases[] = {
      {"duckdb", kGames, {.column = "Score", .agg = "max", .pair = "margin"}, ""},
      {"duckdb", kGames, {.column = "Score", .agg = "sum", .pair = "total"}, ""},
      {"duckdb", kSpells, {.column = "Years", .agg = "max", .pair = "span"}, ""},
      {"postgres", kGames, {.column = "Score", .agg = "max", .pair = "margin"}, ""},
      // A span of scores and a margin of years mean nothing.
      {"duckdb", kGames, {.column = "Score", .agg = "max", .pair = "span"}, "not two numbers"},
      {"duckdb", kSpells, {.column = "Years", .agg = "sum", .pair = "total"}, "not two numbers"},
      {"duckdb", kGames, {.column = "Venue", .agg = "max", .pair = "margin"}, "not two numbers"},
      {"duckdb", kGames, {.column = "Score", .agg = "count", .pair = "margin"}, "only sum"},
      {"duckdb", kGames, {.column = "Score", .agg = "max", .pair = "ratio"}, "unknown figure"},
      {"duckdb", kGames, {.column = "*", .agg = "count", .pair = "margin"}, "needs a column"},
  };
  for (const Case& c : cases) {
    const Vocab vocab = OneTwoNumbersTable(c.engine, c.table);
    Choices choices{.table = vocab.Tables().front().ref, .measures = {c.measure}};
    const std::optional<Invalid> invalid = Check(vocab, choices, calendar);
    const std::string problems = invalid ? invalid->what() : "";
    if (c.problem.empty()) {
      EXPECT_EQ(problems, "") << c.measure.pair;
    } else {
      EXPECT_NE(problems.find(c.problem), std::string::npos) << c.measure.pair << ": " << problems;
    }
  }
}

}  // namespace
}  // namespace ks::answer
