// "What is the first year on the table", "the last date listed": the earliest or latest value of
// the column of times the words name, over all rows, whatever row the file puts on top; "at the
// top of the table" and a noun that is no time stay with the file's order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

using testing::FilterTexts;
using testing::GroupingTexts;
using testing::MeasureTexts;
using testing::RowPlaceText;

// A runner's seasons by year, which a file may list newest first; a team's games by date.
constexpr const char* kSeasons = R"([
  {"ref": "seasons", "rows": 4, "columns": [
    {"name": "Year", "kind": "number", "db_type": "BIGINT", "distinct": 4, "filled": 4},
    {"name": "Best", "kind": "text", "distinct": 4, "filled": 4, "samples": ["27:02", "26:43"]},
    {"name": "Location", "kind": "text", "distinct": 3, "filled": 4,
     "samples": ["Birmingham", "Brussels", "Berlin"]}]}
])";
constexpr const char* kGames = R"([
  {"ref": "games", "rows": 3, "columns": [
    {"name": "Date", "kind": "date", "distinct": 3, "filled": 3},
    {"name": "Opponent", "kind": "text", "distinct": 3, "filled": 3,
     "samples": ["Mexico", "Canada", "Chile"]},
    {"name": "Result", "kind": "text", "distinct": 2, "filled": 3, "samples": ["3-0", "1-2"]}]}
])";

Parsed Read(const char* tables, std::string_view question) {
  const Vocab vocab = reader::VocabFromJson(nlohmann::json::parse(
      std::string(R"({"source_id": 9, "kind": "file", "engine": "duckdb", "tables": )") + tables +
      "}"));
  return Parse(vocab, question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
}

TEST(EdgeTimeOnList, ReadsTheEarliestOrLatestTimeOverAllRows) {
  const struct {
    const char* tables;
    const char* question;
    const char* measure;
  } cases[] = {
      {kSeasons, "what is the first year on the table?", "min(Year)"},
      {kSeasons, "what is the last year in the list", "max(Year)"},
      // "The last year" is the table's, not the year before today.
      {kSeasons, "what is the last year on the chart?", "max(Year)"},
      {kSeasons, "what was the first year listed?", "min(Year)"},
      // "Which" asks for the date itself, which the one figure gives.
      {kGames, "which is the first date on the chart", "min(Date)"},
      {kGames, "what is the last date shown?", "max(Date)"},
      // The plural of the column's name.
      {kGames, "what are the first dates on this list", "min(Date)"},
  };
  for (const auto& c : cases) {
    const Parsed parsed = Read(c.tables, c.question);
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(MeasureTexts(parsed.choices), std::vector<std::string>{c.measure}) << c.question;
    EXPECT_TRUE(GroupingTexts(parsed.choices).empty()) << c.question;
    EXPECT_TRUE(FilterTexts(parsed.choices).empty()) << c.question;
    EXPECT_FALSE(parsed.choices.top.has_value()) << c.question;
    EXPECT_EQ(RowPlaceText(parsed.choices), "") << c.question;
    EXPECT_EQ(testing::PeriodText(parsed.choices.period), "") << c.question;
  }
}

TEST(EdgeTimeOnList, LeavesOtherPlacesOnTheListToTheFilesOrder) {
  const struct {
    const char* tables;
    const char* question;
    const char* row_place;  // null where the file's order may be declined as well
  } cases[] = {
      // The top of the table names the row the file puts there, not the earliest time.
      {kSeasons, "what is the year at the top of the table?", nullptr},
      // A noun that is no time names the rows, which stand as listed.
      {kSeasons, "what is the first location on the list?", "first"},
      {kGames, "who is the last opponent listed?", "last"},
  };
  for (const auto& c : cases) {
    const Parsed parsed = Read(c.tables, c.question);
    EXPECT_TRUE(MeasureTexts(parsed.choices).empty()) << c.question << " " << parsed.Json().dump();
    if (c.row_place != nullptr) {
      EXPECT_EQ(RowPlaceText(parsed.choices), c.row_place)
          << c.question << " " << parsed.Json().dump();
    }
  }
}

TEST(EdgeTimeOnList, KeepsAConditionOffTheTimeOverAllRows) {
  // The first year a condition holds is no edge of all the rows: the earliest over every row
  // would answer another question.
  const Parsed parsed = Read(kSeasons, "what is the first year on the list in Berlin?");
  EXPECT_FALSE(parsed.complete && FilterTexts(parsed.choices).empty() &&
               MeasureTexts(parsed.choices) == std::vector<std::string>{"min(Year)"})
      << parsed.Json().dump();
}

}  // namespace
}  // namespace ks::answer
