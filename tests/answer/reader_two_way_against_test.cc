// The rows counted and set against a number said with their noun: "are there more or less than
// 39 drivers listed", where no "how many" says what is counted; and the words never a bound on
// the rows' figure.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"

namespace ks::answer {
namespace {

using testing::FilterTexts;
using testing::GroupingTexts;
using testing::MeasureTexts;

// An entry list: one row per driver, several drivers to an engine.
constexpr std::string_view kEntries = R"({"ref": "sheet1", "rows": 6, "columns": [
    {"name": "laps", "kind": "number"},
    {"name": "grid", "kind": "number"},
    {"name": "driver", "kind": "text", "distinct": 6, "filled": 6,
     "samples": ["Ann Berg", "Bo Lind", "Cai Holm", "Dag Ek", "Eva Sand", "Fia Dahl"]},
    {"name": "engine", "kind": "text", "distinct": 2, "filled": 6,
     "samples": ["Talbot", "Maserati"]},
    {"name": "year", "kind": "number", "distinct": 2, "filled": 6}]})";

// Drivers and their points, the table's only figure.
constexpr std::string_view kPoints = R"({"ref": "sheet1", "rows": 6, "columns": [
    {"name": "driver", "kind": "text", "distinct": 6, "filled": 6,
     "samples": ["Ann Berg", "Bo Lind", "Cai Holm", "Dag Ek", "Eva Sand", "Fia Dahl"]},
    {"name": "points", "kind": "number"}]})";

// Titles released, one row each, a year to each.
constexpr std::string_view kTitles = R"({"ref": "sheet1", "rows": 5, "columns": [
    {"name": "year", "kind": "number", "distinct": 3, "filled": 5},
    {"name": "english_title", "kind": "text", "distinct": 5, "filled": 5,
     "samples": ["Last Run", "Junction", "Patlabor", "Ghost Ship", "Red Spectacles"]},
    {"name": "type", "kind": "text", "distinct": 2, "filled": 5, "samples": ["TV", "Video"]}]})";

Parsed ReadAgainst(std::string_view tables, std::string_view question) {
  return Parse(testing::FileVocab(tables, 12), question,
               Calendar{.today = absl::CivilDay(2025, 6, 15)});
}

TEST(RowsCountedAgainstNumber, CountsTheRowsTheNounNames) {
  struct Case {
    std::string_view tables;
    std::string_view question;
    double against;
    std::vector<std::string> filters;
  };
  const Case cases[] = {
      {kEntries, "are there more or less than 39 drivers listed?", 39, {}},
      {kEntries, "were there more or less than 5 drivers?", 5, {}},
      {kEntries, "are there less or more than 1,200 drivers?", 1200, {}},
      {kEntries,
       "are there more or less than 3 drivers with a Talbot engine?",
       3,
       {"engine = Talbot"}},
      // The noun named the column shown for the rows the year keeps.
      {kTitles, "in 1994, were there more or less than 3 titles?", 3, {"year = 1994"}},
      // A year that sets the scene may go without its comma.
      {kTitles, "in 1994 were there more or less than 3 titles?", 3, {"year = 1994"}},
      // "Less than 39" is no bound on the one figure there is.
      {kPoints, "are there more or less than 39 drivers?", 39, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    const Parsed parsed = ReadAgainst(c.tables, c.question);
    EXPECT_TRUE(parsed.complete);
    EXPECT_EQ(parsed.choices.output, "more_or_less");
    EXPECT_EQ(parsed.choices.against, c.against);
    EXPECT_EQ(MeasureTexts(parsed.choices), std::vector<std::string>{"count(*)"});
    EXPECT_TRUE(GroupingTexts(parsed.choices).empty());
    EXPECT_EQ(FilterTexts(parsed.choices), c.filters);
    EXPECT_TRUE(parsed.choices.columns.empty());
  }
}

TEST(RowsCountedAgainstNumber, LeavesOtherNounsUnreadAndNoBoundOnTheNumber) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      // Engines stand on several rows each: the rows are no engines.
      {kEntries, "are there more or less than 39 engines?"},
      // A figure of the rows, not their count, would be set against the number.
      {kEntries, "are there more or less than 39 drivers per engine?"},
      // The points of one driver are no count of rows, nor a bound below 10.
      {kPoints, "did Ann Berg score more or less than 10 points?"},
      {kPoints, "are there more or less than 39 points?"},
  };
  for (const auto& [tables, question] : cases) {
    SCOPED_TRACE(question);
    const Parsed parsed = ReadAgainst(tables, question);
    EXPECT_FALSE(parsed.complete);
    EXPECT_EQ(parsed.choices.against, std::nullopt);
    for (const Filter& filter : parsed.choices.filters) EXPECT_NE(filter.op, "<");
  }
}

}  // namespace
}  // namespace ks::answer
