// Periods counted by a condition on a figure: over several rows a period, a figure that builds
// up (sales, orders) is totalled for each period before the test; a figure that stands alone
// (a temperature) keeps the periods on which a row passes; where each period has one row the
// rows are counted as they stand; and "no" before the figure is a figure of 0.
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
using testing::HavingText;
using testing::MeasureTexts;

Parsed ReadPeriodTotalsOver(const Vocab& vocab, std::string_view question) {
  return Parse(vocab, question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
}

Vocab OnePeriodTotalsTable(std::string_view table) {
  return reader::VocabFromJson(nlohmann::json::parse(
      std::string(R"({"source_id": 9, "tables": [)") + std::string(table) + "]}"));
}

// The sales of a shop, one row for each item sold on a day.
const Vocab& ShopSales() {
  static const Vocab kSales = OnePeriodTotalsTable(R"({"ref": "shop_sales", "rows": 900,
      "columns": [
      {"name": "sale_date", "kind": "date", "db_type": "DATE", "distinct": 300, "filled": 900},
      {"name": "item", "kind": "text", "samples": ["Tea", "Scone", "Cake"]},
      {"name": "orders", "kind": "number", "db_type": "BIGINT"},
      {"name": "revenue", "kind": "number", "db_type": "DOUBLE"}]})");
  return kSales;
}

// The same shop's takings, one row a day.
const Vocab& DailyTakings() {
  static const Vocab kDaily = OnePeriodTotalsTable(R"({"ref": "daily_takings", "rows": 300,
      "columns": [
      {"name": "sale_date", "kind": "date", "db_type": "DATE", "distinct": 300, "filled": 300},
      {"name": "revenue", "kind": "number", "db_type": "DOUBLE"}]})");
  return kDaily;
}

// Readings of several towns, one row for each town and day.
const Vocab& TownWeather() {
  static const Vocab kWeather = OnePeriodTotalsTable(R"({"ref": "town_weather", "rows": 600,
      "columns": [
      {"name": "town", "kind": "text", "samples": ["Ardley", "Brook"]},
      {"name": "reading_date", "kind": "date", "db_type": "DATE", "distinct": 300, "filled": 600},
      {"name": "temp_max", "kind": "number", "db_type": "DOUBLE"},
      {"name": "precipitation", "kind": "number", "db_type": "DOUBLE"}]})");
  return kWeather;
}

TEST(PeriodTotals, PeriodsAreCountedByTheTotalOfAFigureThatBuildsUp) {
  struct Case {
    const Vocab& vocab;
    const char* question;
    std::vector<std::string> measures;
    std::vector<std::string> filters;
    std::string having;
  };
  const Case cases[] = {
      // Several sales a day: the day's sales are added up, not set one by one against 50000.
      {ShopSales(),
       "on how many days did revenue go over 50000?",
       {"count_distinct(sale_date)"},
       {},
       "sum(revenue) > 50000 by sale_date:day"},
      {ShopSales(),
       "how many days had revenue above 50000?",
       {"count_distinct(sale_date)"},
       {},
       "sum(revenue) > 50000 by sale_date:day"},
      {ShopSales(),
       "in how many months were orders below 300?",
       {"count_distinct(sale_date)"},
       {},
       "sum(orders) < 300 by sale_date:month"},
      // The rows of one item are still added up within the day.
      {ShopSales(),
       "on how many days did tea revenue go over 100?",
       {"count_distinct(sale_date)"},
       {"item = Tea"},
       "sum(revenue) > 100 by sale_date:day"},
      // One row a day: its rows are its days.
      {DailyTakings(),
       "on how many days did revenue go over 50000?",
       {"count(*)"},
       {"revenue > 50000"},
       ""},
      // A temperature is never added up: the days on which a town's reading passes.
      {TownWeather(),
       "on how many days was temp max above 30?",
       {"count_distinct(reading_date)"},
       {"temp_max > 30"},
       ""},
      // "No" before the figure: the periods whose figure is 0.
      {TownWeather(),
       "how many days had no precipitation at all?",
       {"count_distinct(reading_date)"},
       {"precipitation = 0"},
       ""},
      {ShopSales(),
       "on how many days were there no orders?",
       {"count_distinct(sale_date)"},
       {},
       "sum(orders) = 0 by sale_date:day"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadPeriodTotalsOver(c.vocab, c.question);
    EXPECT_EQ(MeasureTexts(parsed.choices), c.measures) << c.question;
    EXPECT_EQ(FilterTexts(parsed.choices), c.filters) << c.question;
    EXPECT_EQ(HavingText(parsed.choices), c.having) << c.question;
  }
}

// What each source of power made in a year, one row for each source and year.
const Vocab& PowerBySource() {
  static const Vocab kPower = OnePeriodTotalsTable(R"({"ref": "power_made", "rows": 60,
      "columns": [
      {"name": "year", "kind": "date", "db_type": "DATE", "distinct": 20, "filled": 60},
      {"name": "source", "kind": "text", "samples": ["Coal", "Renewables", "Nuclear"]},
      {"name": "net_generation", "kind": "number", "db_type": "BIGINT"}]})");
  return kPower;
}

// Rulers, each on a row of their own with the years their reign began and ended.
const Vocab& Rulers() {
  static const Vocab kRulers = OnePeriodTotalsTable(R"({"ref": "rulers", "rows": 12,
      "columns": [
      {"name": "name", "kind": "text", "samples": ["Anne", "George I", "Mary"], "distinct": 12,
       "filled": 12},
      {"name": "start", "kind": "number", "db_type": "BIGINT"},
      {"name": "end", "kind": "number", "db_type": "BIGINT"}]})");
  return kRulers;
}

// Terms of office with two columns of their start: which one a year bounds is not known.
const Vocab& TwoStarts() {
  static const Vocab kTwoStarts = OnePeriodTotalsTable(R"({"ref": "terms", "rows": 12,
      "columns": [
      {"name": "name", "kind": "text", "samples": ["Anne", "Mary"]},
      {"name": "start_year", "kind": "number", "db_type": "BIGINT"},
      {"name": "start_age", "kind": "number", "db_type": "BIGINT"}]})");
  return kTwoStarts;
}

// A verb of the figure's noun before its bound, and a year after a verb of a span's edge, which
// picks the rows a "who" shows.
TEST(PeriodTotals, VerbsBeforeABoundAreReadOnTheColumnTheyName) {
  struct Case {
    const Vocab& vocab;
    const char* question;
    std::vector<std::string> filters;
    bool complete;
  };
  const Case cases[] = {
      {PowerBySource(),
       "in how many years did renewables generate more than 10000?",
       {"net_generation > 10000", "source = Renewables"},
       true},
      // Things other than periods may be counted by their total or by any row: declined.
      {PowerBySource(),
       "how many sources generated more than 100?",
       {"net_generation > 100"},
       false},
      {Rulers(), "how many rulers began their reign after 1700?", {"start > 1700"}, true},
      {Rulers(), "how many rulers ended their reign before 1650?", {"end < 1650"}, true},
      {Rulers(), "how many rulers started since 1603?", {"start >= 1603"}, true},
      {TwoStarts(), "how many rulers began their reign after 1700?", {}, false},
      // "who" shows the name of the rows the year of an edge picks.
      {Rulers(), "who started to reign in 1702", {"start = 1702"}, true},
      {Rulers(), "who began to rule in 1603?", {"start = 1603"}, true},
      {Rulers(), "who ended in 1714", {"end = 1714"}, true},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadPeriodTotalsOver(c.vocab, c.question);
    std::vector<std::string> filters = FilterTexts(parsed.choices);
    std::sort(filters.begin(), filters.end());
    EXPECT_EQ(filters, c.filters) << c.question;
    EXPECT_EQ(parsed.complete, c.complete) << c.question;
  }
}

// Cars by the year of their model, kept as a date.
const Vocab& CarModels() {
  static const Vocab kCars = OnePeriodTotalsTable(R"({"ref": "cars", "rows": 400, "columns": [
      {"name": "Name", "kind": "text", "samples": ["amc hornet", "ford pinto"]},
      {"name": "Origin", "kind": "text", "samples": ["USA", "Japan"]},
      {"name": "Year", "kind": "date", "db_type": "DATE"}]})");
  return kCars;
}

// A year closing the question after "from" is that whole year; one that opens a span is the
// span, never that year alone.
TEST(PeriodTotals, AYearAfterFromIsThatYear) {
  struct Case {
    const char* question;
    std::string period;
    bool complete;
  };
  const Case cases[] = {
      {"how many cars are from 1975?", "1975-01-01..1976-01-01", true},
      {"how many cars from usa are from 1975?", "1975-01-01..1976-01-01", true},
      {"how many cars are from 1975 onwards?", "1975-01-01..", true},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadPeriodTotalsOver(CarModels(), c.question);
    EXPECT_EQ(testing::PeriodText(parsed.choices.period), c.period) << c.question;
    EXPECT_EQ(parsed.complete, c.complete) << c.question;
  }
}

}  // namespace
}  // namespace ks::answer
