// Quarters said over tables that keep their quarters in a column of their own (Q1 to Q4, or 1 to
// 4) beside a year number and no date: a quarter of one year is a condition on each, an
// ordinal quarter said alone one on the quarter, and a column that is no quarter of the year is
// left alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

using testing::FilterTexts;

Vocab QuarterTable(std::string_view table) {
  return reader::VocabFromJson(nlohmann::json::parse(
      std::string(R"({"source_id": 7, "tables": [)") + std::string(table) + "]}"));
}

Parsed ReadOverQuarters(const Vocab& vocab, std::string_view question) {
  return Parse(vocab, question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
}

// A poll's support each quarter, its quarters written Q1 to Q4.
const Vocab& QuarterlyPolls() {
  static const Vocab kPolls = QuarterTable(R"({"ref": "quarterly_polls", "rows": 24,
      "columns": [
      {"name": "year", "kind": "number", "db_type": "BIGINT", "distinct": 6,
       "samples": ["1970", "1971", "1975"]},
      {"name": "quarter", "kind": "text", "db_type": "VARCHAR", "distinct": 4,
       "samples": ["Q1", "Q2", "Q3", "Q4"]},
      {"name": "support", "kind": "number", "db_type": "BIGINT", "distinct": 20}]})");
  return kPolls;
}

// Units sold each quarter, its quarters numbered 1 to 4.
const Vocab& QuarterlyUnits() {
  static const Vocab kUnits = QuarterTable(R"({"ref": "quarterly_units", "rows": 12,
      "columns": [
      {"name": "yr", "kind": "number", "db_type": "BIGINT", "distinct": 3,
       "samples": ["2001", "2002", "2003"]},
      {"name": "qtr", "kind": "number", "db_type": "BIGINT", "distinct": 4,
       "samples": ["1", "2", "3", "4"]},
      {"name": "units", "kind": "number", "db_type": "BIGINT", "distinct": 12}]})");
  return kUnits;
}

// Periods of a game by year: five of them, one past the fourth, so no quarter of the year.
const Vocab& GamePeriods() {
  static const Vocab kGames = QuarterTable(R"({"ref": "game_periods", "rows": 40,
      "columns": [
      {"name": "year", "kind": "number", "db_type": "BIGINT", "distinct": 8,
       "samples": ["2001", "2002"]},
      {"name": "quarter", "kind": "number", "db_type": "BIGINT", "distinct": 5,
       "samples": ["1", "2", "3", "4", "5"]},
      {"name": "points", "kind": "number", "db_type": "BIGINT", "distinct": 30}]})");
  return kGames;
}

// Restaurants of a city by year and the quarter of the city they stand in.
const Vocab& CityQuarters() {
  static const Vocab kCity = QuarterTable(R"({"ref": "city_quarters", "rows": 40,
      "columns": [
      {"name": "year", "kind": "number", "db_type": "BIGINT", "distinct": 8,
       "samples": ["2001", "2002"]},
      {"name": "quarter", "kind": "text", "db_type": "VARCHAR", "distinct": 3,
       "samples": ["Old Town", "Harbour", "Latin"]},
      {"name": "restaurants", "kind": "number", "db_type": "BIGINT", "distinct": 30}]})");
  return kCity;
}

TEST(QuarterParts, QuarterSaidIsReadOnItsColumns) {
  struct Case {
    const Vocab& vocab;
    const char* question;
    std::vector<std::string> filters;
  };
  const Case cases[] = {
      {QuarterlyPolls(),
       "what was the support in the second quarter of 1972?",
       {"year = 1972", "quarter = Q2"}},
      {QuarterlyPolls(), "what was the support in Q3 1971?", {"year = 1971", "quarter = Q3"}},
      {QuarterlyPolls(),
       "what was the support in the 4th quarter of 1975?",
       {"year = 1975", "quarter = Q4"}},
      // Numbered quarters keep their number.
      {QuarterlyUnits(),
       "how many units were sold in the 2nd quarter of 2002?",
       {"yr = 2002", "qtr = 2"}},
      // Said with no year: that quarter of every year.
      {QuarterlyPolls(), "what was the average support in the fourth quarter?", {"quarter = Q4"}},
      {QuarterlyUnits(), "what were the total units in the third quarter?", {"qtr = 3"}},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadOverQuarters(c.vocab, c.question);
    std::vector<std::string> filters = FilterTexts(parsed.choices);
    std::vector<std::string> expected = c.filters;
    std::sort(filters.begin(), filters.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(filters, expected) << c.question;
    EXPECT_TRUE(parsed.complete) << c.question;
    EXPECT_FALSE(parsed.choices.period.has_value()) << c.question;
  }
}

// A column that is no quarter of the year, or a figure of every year said bare (one cell each
// year, not their sum), is not read as a quarter.
TEST(QuarterParts, NoQuarterOfTheYearIsLeftUnread) {
  struct Case {
    const Vocab& vocab;
    const char* question;
  };
  const Case cases[] = {
      {GamePeriods(), "how many points were scored in the second quarter of 2002?"},
      {CityQuarters(), "how many restaurants were there in the first quarter of 2002?"},
      {QuarterlyPolls(), "what was the support in the first quarter?"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadOverQuarters(c.vocab, c.question);
    for (const std::string& filter : FilterTexts(parsed.choices)) {
      EXPECT_EQ(filter.find("quarter"), std::string::npos) << c.question << ": " << filter;
    }
    EXPECT_FALSE(parsed.complete) << c.question;
  }
}

// "Which quarter" over such a table groups by its column of quarters: within one year, or as an
// average over the years; the quarters of every year added together are no quarter's figure.
TEST(QuarterParts, QuarterAskedGroupsByTheQuarterColumn) {
  struct Case {
    const Vocab& vocab;
    const char* question;
    const char* grouping;
    std::vector<std::string> filters;
    bool complete;
  };
  const Case cases[] = {
      {QuarterlyPolls(),
       "which quarter of 1972 had the highest support?",
       "quarter",
       {"year = 1972"},
       true},
      {QuarterlyUnits(), "which quarter had the most units in 2002?", "qtr", {"yr = 2002"}, true},
      {QuarterlyPolls(), "which quarter had the highest average support?", "quarter", {}, true},
      {QuarterlyUnits(), "which quarter had the most units?", "qtr", {}, false},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadOverQuarters(c.vocab, c.question);
    EXPECT_EQ(testing::GroupingTexts(parsed.choices), std::vector<std::string>{c.grouping})
        << c.question;
    EXPECT_EQ(FilterTexts(parsed.choices), c.filters) << c.question;
    EXPECT_EQ(parsed.complete, c.complete) << c.question;
  }
}

}  // namespace
}  // namespace ks::answer
