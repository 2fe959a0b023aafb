// The average of a period's totals: "the average monthly X", "X per year on average", "our
// average revenue per day", read as one figure divided by the number of the date's different
// periods, and left as read where the rows cannot give it.
#include <gtest/gtest.h>

#include <string>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

// A table of one row a month (its date named for the months), one of many order lines a day, and
// one of a few rows a year (one per source, the date named for the years).
Vocab PeriodAverageFiles() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({
    "source_id": 21,
    "tables": [
      {"ref": "payroll", "rows": 120, "columns": [
        {"name": "month", "kind": "date", "db_type": "DATE", "distinct": 120, "filled": 120,
         "samples": ["2006-01-01", "2006-02-01", "2006-03-01", "2007-06-01"]},
        {"name": "construction", "kind": "number", "samples": ["7601", "7664", "7689"]},
        {"name": "government", "kind": "number", "samples": ["21847", "21878", "21901"]}]},
      {"ref": "orders", "rows": 4000, "columns": [
        {"name": "order_date", "kind": "date", "db_type": "DATE", "distinct": 365,
         "filled": 4000, "samples": ["2020-01-01", "2020-01-02", "2020-03-17", "2020-11-30"]},
        {"name": "pizza", "kind": "text", "samples": ["Hawaiian", "Pepperoni"]},
        {"name": "revenue", "kind": "number", "samples": ["208", "112", "39"]}]},
      {"ref": "generation", "rows": 51, "columns": [
        {"name": "year", "kind": "date", "db_type": "DATE", "distinct": 17, "filled": 51,
         "samples": ["2001-01-01", "2002-01-01", "2003-01-01", "2009-01-01"]},
        {"name": "source", "kind": "text", "distinct": 3, "filled": 51,
         "samples": ["Fossil Fuels", "Nuclear Energy", "Renewables"]},
        {"name": "net_generation", "kind": "number", "samples": ["35361", "3853", "1437"]}]}]})"));
}

// A price each trading day, by a date of days and by a timestamp.
Vocab PeriodAverageQuotes() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({"source_id": 22, "tables": [
      {"ref": "quotes", "rows": 2500, "columns": [
        {"name": "date", "kind": "date", "db_type": "DATE", "distinct": 2500, "filled": 2500,
         "samples": ["2001-01-02", "2001-01-03", "2001-01-04", "2003-05-19"]},
        {"name": "price", "kind": "number", "samples": ["1283.27", "1347.56", "1333.34"]}]},
      {"ref": "ticks", "rows": 90000, "columns": [
        {"name": "traded_at", "kind": "date", "db_type": "TIMESTAMP", "distinct": 90000,
         "filled": 90000, "samples": ["2024-03-01 09:30:00", "2024-03-01 09:31:00"]},
        {"name": "price", "kind": "number", "samples": ["181.2", "181.4"]}]}]})"));
}

std::string PeriodAverageOf(const Vocab& vocab, std::string_view question) {
  const Parsed parsed =
      Parse(vocab, question, Calendar{.fy_start = 1, .today = absl::CivilDay(2025, 6, 15)});
  if (parsed.choices.measures.size() != 1) return "no one figure";
  const Measure& measure = parsed.choices.measures.front();
  std::string text = measure.agg + "(" + measure.column + ")";
  if (!measure.per.empty()) text += " per " + measure.per + ":" + measure.grain;
  for (const std::string& grouping : testing::GroupingTexts(parsed.choices)) {
    text += " by " + grouping;
  }
  return text;
}

// The periods' average is the total over the number of periods, whether the rows come one a
// period or many; the average word said before the grain, after it, or as "on average".
TEST(ReaderPeriodAverage, AveragesThePeriodsTotals) {
  const Vocab vocab = PeriodAverageFiles();
  const struct {
    std::string question;
    std::string reading;
  } cases[] = {
      {"what was the average monthly construction employment in 2010?",
       "sum(construction) per month:month"},
      {"on average, what was government employment each month in 2012?",
       "sum(government) per month:month"},
      {"what was construction employment per month on average?",
       "sum(construction) per month:month"},
      {"what's our average revenue per day?", "sum(revenue) per order_date:day"},
      {"what is the average monthly revenue?", "sum(revenue) per order_date:month"},
      {"what was the average weekly revenue in 2020?", "sum(revenue) per order_date:week"},
      {"what is the average quarterly revenue?", "sum(revenue) per order_date:quarter"},
      {"what was the revenue per quarter on average?", "sum(revenue) per order_date:quarter"},
      {"what is the average number of orders per day?", "count(*) per order_date:day"},
      {"on average, how many orders were there each month?", "count(*) per order_date:month"},
      {"what was net generation per year on average?", "sum(net_generation) per year:year"},
      {"what was the average yearly net generation of renewables?",
       "sum(net_generation) per year:year"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PeriodAverageOf(vocab, c.question), c.reading) << c.question;
  }
}

// "Each month" without "on average" asks for every month's figure; a period finer than the
// rows' (a weekly figure of monthly counts, a monthly figure of yearly rows) is not in the table,
// a month's total of daily prices is no figure, and the different things of each day are not
// the days' total of them: each stays as read, with no divisor.
TEST(ReaderPeriodAverage, LeavesWhatThePeriodsCannotGive) {
  const Vocab files = PeriodAverageFiles();
  const Vocab quotes = PeriodAverageQuotes();
  const struct {
    const Vocab* vocab;
    std::string question;
  } cases[] = {
      {&files, "what was the average construction employment each month?"},
      {&files, "what was the average weekly construction employment?"},
      {&files, "what was the average monthly net generation?"},
      {&files, "on average, how many different pizzas were there each day?"},
      {&quotes, "what was the average monthly price in 2002?"},
      {&quotes, "what was the price per month on average?"},
      {&quotes, "what was the average daily price of ticks?"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PeriodAverageOf(*c.vocab, c.question).find(" per "), std::string::npos) << c.question;
  }
}

// Over quarter labels of one year each and no date, the quarters are the labels' different
// values: the average quarterly figure is the total over as many quarters as the rows kept hold.
// A quarter of a financial year that starts mid-quarter is no calendar quarter the date counts,
// and is left as read.
TEST(ReaderPeriodAverage, AveragesQuartersOfLabelsAndOfCalendarQuarters) {
  const Vocab budgets = reader::VocabFromJson(nlohmann::json::parse(R"({"source_id": 23,
    "tables": [{"ref": "budgets", "rows": 8, "columns": [
      {"name": "Department", "kind": "text", "distinct": 2, "filled": 8,
       "samples": ["HR", "Sales"]},
      {"name": "Quarter", "kind": "text", "distinct": 4, "filled": 8,
       "samples": ["Q1 2023", "Q2 2023", "Q3 2023", "Q4 2023"]},
      {"name": "Budget", "kind": "number", "samples": ["91000", "66700", "30100"]}]}]})"));
  EXPECT_EQ(PeriodAverageOf(budgets, "what is the average quarterly budget of HR?"),
            "sum(Budget) per Quarter:");
  EXPECT_EQ(PeriodAverageOf(budgets, "what is the budget of HR by quarter?"),
            "sum(Budget) by Quarter");

  const Parsed february_year = Parse(PeriodAverageFiles(), "what is the average quarterly revenue?",
                                     Calendar{.fy_start = 2, .today = absl::CivilDay(2025, 6, 15)});
  ASSERT_EQ(february_year.choices.measures.size(), 1u);
  EXPECT_EQ(february_year.choices.measures.front().per, "");
}

}  // namespace
}  // namespace ks::answer
