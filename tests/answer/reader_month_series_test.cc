// A breakdown by a column of months or quarters ranked by nothing reads as the months in turn;
// one ranked by its figure, or asked for its top month, stays a ranking.
#include <gtest/gtest.h>

#include <string>

#include "answer/reader.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

// Sales by year and month, the months written short; and the same beside a date.
const Vocab& SalesByShortMonth() {
  static const Vocab kVocab = reader::VocabFromJson(nlohmann::json::parse(R"({
      "source_id": 9, "tables": [{"ref": "t", "rows": 36, "columns": [
        {"name": "year", "kind": "number", "db_type": "BIGINT", "distinct": 3,
         "samples": ["2001", "2002", "2003"]},
        {"name": "month", "kind": "text", "db_type": "VARCHAR", "distinct": 12,
         "samples": ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct",
                     "Nov", "Dec"]},
        {"name": "sales", "kind": "number", "db_type": "BIGINT", "distinct": 30}]}]})"));
  return kVocab;
}

// Revenue by year and quarter.
const Vocab& RevenueByQuarter() {
  static const Vocab kVocab = reader::VocabFromJson(nlohmann::json::parse(R"({
      "source_id": 9, "tables": [{"ref": "t", "rows": 12, "columns": [
        {"name": "year", "kind": "number", "db_type": "BIGINT", "distinct": 3,
         "samples": ["2001", "2002", "2003"]},
        {"name": "quarter", "kind": "text", "db_type": "VARCHAR", "distinct": 4,
         "samples": ["Q1", "Q2", "Q3", "Q4"]},
        {"name": "revenue", "kind": "number", "db_type": "BIGINT", "distinct": 12}]}]})"));
  return kVocab;
}

TEST(MonthSeriesReading, BreakdownByMonthIsASeries) {
  struct Case {
    const Vocab& vocab;
    const char* question;
    const char* output;
    bool top;
  };
  const Case cases[] = {
      {SalesByShortMonth(), "what were the total sales by month in 2002?", "trend", false},
      {SalesByShortMonth(), "total sales in each month of 2002", "trend", false},
      {SalesByShortMonth(), "which month of 2002 had the most sales?", "ranking", true},
      {SalesByShortMonth(), "top 3 months of 2002 by total sales", "ranking", true},
      // Ordered by the figure as asked.
      {SalesByShortMonth(), "total sales by month in 2002 from highest to lowest", "ranking",
       false},
      {RevenueByQuarter(), "what was the total revenue by quarter in 2002?", "trend", false},
      {RevenueByQuarter(), "which quarter of 2002 had the most revenue?", "ranking", true},
  };
  const Calendar calendar{.today = absl::CivilDay(2025, 6, 15)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    const Parsed parsed = Parse(c.vocab, c.question, calendar);
    EXPECT_EQ(parsed.choices.output, c.output);
    EXPECT_EQ(parsed.choices.top.has_value(), c.top);
    ASSERT_EQ(parsed.choices.groupings.size(), 1u);
    EXPECT_TRUE(parsed.complete);
  }
}

}  // namespace
}  // namespace ks::answer
