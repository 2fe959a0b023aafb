// Days and months of one year said over tables that keep their dates as whole-number columns
// (year, month, day of the month) and no date: each part the period fixes is one condition, and
// a period that needs a part the table lacks is left unread.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

using testing::FilterTexts;

Vocab DatePartsTable(std::string_view table) {
  return reader::VocabFromJson(nlohmann::json::parse(
      std::string(R"({"source_id": 6, "tables": [)") + std::string(table) + "]}"));
}

Parsed ReadOverDateParts(const Vocab& vocab, std::string_view question) {
  return Parse(vocab, question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
}

// Daily arrivals over several years, each day a row of year, month and day of the month.
const Vocab& DailyArrivals() {
  static const Vocab kArrivals = DatePartsTable(R"({"ref": "daily_arrivals", "rows": 2000,
      "columns": [
      {"name": "year", "kind": "number", "db_type": "BIGINT", "distinct": 6,
       "samples": ["1998", "1999", "2000"]},
      {"name": "month", "kind": "number", "db_type": "BIGINT", "distinct": 12,
       "samples": ["1", "2", "12"]},
      {"name": "date_of_month", "kind": "number", "db_type": "BIGINT", "distinct": 31,
       "samples": ["1", "2", "31"]},
      {"name": "arrivals", "kind": "number", "db_type": "BIGINT", "distinct": 1500}]})");
  return kArrivals;
}

// Monthly sales by year and month: no day of the month.
const Vocab& MonthlySales() {
  static const Vocab kSales = DatePartsTable(R"({"ref": "monthly_sales", "rows": 48,
      "columns": [
      {"name": "yr", "kind": "number", "db_type": "BIGINT", "distinct": 4,
       "samples": ["2001", "2002"]},
      {"name": "mth", "kind": "number", "db_type": "BIGINT", "distinct": 12,
       "samples": ["1", "7"]},
      {"name": "sales", "kind": "number", "db_type": "DOUBLE", "distinct": 48}]})");
  return kSales;
}

// Readings by month and day of the month, with no year.
const Vocab& YearlessReadings() {
  static const Vocab kReadings = DatePartsTable(R"({"ref": "yearless_readings", "rows": 365,
      "columns": [
      {"name": "month", "kind": "number", "db_type": "BIGINT", "distinct": 12},
      {"name": "day_of_month", "kind": "number", "db_type": "BIGINT", "distinct": 31},
      {"name": "level", "kind": "number", "db_type": "DOUBLE", "distinct": 300}]})");
  return kReadings;
}

TEST(DateParts, PeriodOfOneDayOrMonthIsReadOnEachPart) {
  struct Case {
    const Vocab& vocab;
    const char* question;
    std::vector<std::string> filters;
  };
  const Case cases[] = {
      {DailyArrivals(),
       "how many arrivals were there on july 4, 2000?",
       {"date_of_month = 4", "month = 7", "year = 2000"}},
      {DailyArrivals(),
       "how many arrivals were there on christmas day 1999?",
       {"date_of_month = 25", "month = 12", "year = 1999"}},
      {DailyArrivals(), "what was the total arrivals in march 2000?", {"month = 3", "year = 2000"}},
      {MonthlySales(), "what were the sales in july 2002?", {"mth = 7", "yr = 2002"}},
      // A whole year stays on the year alone.
      {DailyArrivals(), "what was the total arrivals in 1999?", {"year = 1999"}},
      // Without a year said, the month and day keep their numbers in every year.
      {YearlessReadings(), "what was the level on june 15?", {"day_of_month = 15", "month = 6"}},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadOverDateParts(c.vocab, c.question);
    EXPECT_EQ(FilterTexts(parsed.choices), c.filters) << c.question;
  }
}

// A day said over a table without its day of the month, or a dated day over a table without a
// year, would keep the rows of other days: no part is read and the reading stays incomplete.
TEST(DateParts, PeriodNeedingAMissingPartIsLeftUnread) {
  struct Case {
    const Vocab& vocab;
    const char* question;
  };
  const Case cases[] = {
      {MonthlySales(), "what were the sales on july 4, 2002?"},
      {YearlessReadings(), "what was the level on june 15, 2001?"},
      {YearlessReadings(), "what was the average level in march 2001?"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadOverDateParts(c.vocab, c.question);
    EXPECT_TRUE(FilterTexts(parsed.choices).empty()) << c.question;
    EXPECT_FALSE(parsed.complete) << c.question;
  }
}

// Over rows that are days, "per day" of an average is each row; a total per day, or days over
// a table of months, are asked of something the rows do not hold.
TEST(DateParts, DayGrainOfAnAverageOverDayRowsIsEachRow) {
  const Parsed average =
      ReadOverDateParts(DailyArrivals(), "what was the average arrivals per day in 1999?");
  EXPECT_TRUE(average.complete);
  EXPECT_TRUE(average.choices.groupings.empty());
  EXPECT_EQ(FilterTexts(average.choices), std::vector<std::string>{"year = 1999"});
  const struct {
    const Vocab& vocab;
    const char* question;
  } unread[] = {
      {DailyArrivals(), "what was the total arrivals per day in 1999?"},
      {MonthlySales(), "what were the average sales per day in 2002?"},
  };
  for (const auto& c : unread) {
    EXPECT_FALSE(ReadOverDateParts(c.vocab, c.question).complete) << c.question;
  }
}

}  // namespace
}  // namespace ks::answer
