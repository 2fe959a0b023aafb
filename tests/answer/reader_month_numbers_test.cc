// Months said over tables that number their months and days instead of keeping a date: a
// condition on the month's number (and the day's), a list of months, and the forms left unread
// (a range, a year beside the month, "may" as a verb).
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
using testing::GroupingTexts;

Vocab MonthNumbersTable(std::string_view table) {
  return reader::VocabFromJson(nlohmann::json::parse(
      std::string(R"({"source_id": 4, "tables": [)") + std::string(table) + "]}"));
}

Parsed ReadOverMonthNumbers(const Vocab& vocab, std::string_view question) {
  return Parse(vocab, question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
}

// A summer of daily readings kept by month and day of month, with no date.
const Vocab& SummerReadings() {
  static const Vocab kSummer = MonthNumbersTable(R"({"ref": "summer_readings", "rows": 150,
      "columns": [
      {"name": "Rain", "kind": "number", "db_type": "BIGINT"},
      {"name": "Gust", "kind": "number", "db_type": "DOUBLE"},
      {"name": "Temp", "kind": "number", "db_type": "BIGINT"},
      {"name": "Month", "kind": "number", "db_type": "BIGINT", "distinct": 5},
      {"name": "Day", "kind": "number", "db_type": "BIGINT", "distinct": 31}]})");
  return kSummer;
}

// Monthly counts over several years, where "month" holds up to 12 numbers beside a year.
const Vocab& MonthlyCounts() {
  static const Vocab kCounts = MonthNumbersTable(R"({"ref": "monthly_counts", "rows": 60,
      "columns": [
      {"name": "yr", "kind": "number", "db_type": "BIGINT", "distinct": 5},
      {"name": "mo", "kind": "number", "db_type": "BIGINT", "distinct": 12},
      {"name": "visitors", "kind": "number", "db_type": "BIGINT"}]})");
  return kCounts;
}

// A column named month that numbers more than a year's months: no month of the year.
const Vocab& ContractMonths() {
  static const Vocab kContracts = MonthNumbersTable(R"({"ref": "contract_months", "rows": 40,
      "columns": [
      {"name": "month", "kind": "number", "db_type": "BIGINT", "distinct": 36},
      {"name": "payments", "kind": "number", "db_type": "DOUBLE"}]})");
  return kContracts;
}

TEST(MonthNumbers, MonthsSaidKeepTheirNumbers) {
  struct Case {
    const Vocab& vocab;
    const char* question;
    std::vector<std::string> filters;
  };
  const Case cases[] = {
      {SummerReadings(), "what was the average temp in july?", {"Month = 7"}},
      {SummerReadings(), "what was the average gust during August?", {"Month = 8"}},
      {SummerReadings(), "how much rain fell in the month of june?", {"Month = 6"}},
      {SummerReadings(), "what was the temp on june 15?", {"Day = 15", "Month = 6"}},
      {SummerReadings(), "what was the temp on the 3rd of may?", {"Day = 3", "Month = 5"}},
      {SummerReadings(), "what was the temp on sep 21st?", {"Day = 21", "Month = 9"}},
      {SummerReadings(),
       "how many days in may or august had a temp above 80?",
       {"Month in 5|8", "Temp > 80"}},
      {SummerReadings(), "what was the total rain in june, july and august?", {"Month in 6|7|8"}},
      {SummerReadings(), "what was the total rain in may or in june?", {"Month in 5|6"}},
      // Beside a year number, "in July" is still the July of every year.
      {MonthlyCounts(), "how many visitors came in july?", {"mo = 7"}},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadOverMonthNumbers(c.vocab, c.question);
    EXPECT_EQ(FilterTexts(parsed.choices), c.filters) << c.question;
  }
}

// Forms this reading leaves unread, so that the question is not answered for a month it did
// not say: a range, a year the table does not keep as a date, a day without its column, two
// months set apart, "may" as a verb and a column of months that are no months of the year.
TEST(MonthNumbers, FormsLeftUnread) {
  struct Case {
    const Vocab& vocab;
    const char* question;
  };
  const Case cases[] = {
      {SummerReadings(), "what was the total rain between may and august?"},
      {SummerReadings(), "what was the total rain from may to august?"},
      {SummerReadings(), "what was the average temp in july 1990?"},
      {SummerReadings(), "was the average temp higher in may than in july?"},
      {MonthlyCounts(), "how many visitors came on june 15?"},
      {ContractMonths(), "what were the payments in july?"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadOverMonthNumbers(c.vocab, c.question);
    for (const std::string& filter : FilterTexts(parsed.choices)) {
      EXPECT_FALSE(filter.starts_with("Month ") || filter.starts_with("mo ") ||
                   filter.starts_with("month "))
          << c.question << ": " << filter;
    }
    EXPECT_FALSE(parsed.complete) << c.question;
  }
  const Parsed verb =
      ReadOverMonthNumbers(SummerReadings(), "which days may have had a temp above 90?");
  EXPECT_EQ(FilterTexts(verb.choices), std::vector<std::string>{"Temp > 90"});
}

TEST(MonthNumbers, MonthsAskedForGroupByTheMonthColumn) {
  const Parsed parsed =
      ReadOverMonthNumbers(SummerReadings(), "which month had the highest average temp?");
  EXPECT_EQ(GroupingTexts(parsed.choices), std::vector<std::string>{"Month"});
}

// Two months offered as the answer are set against each other on the figure, the month asked
// for named; a count of the rows of either month keeps both.
TEST(MonthNumbers, TwoMonthsOfferedAreSetAgainstEachOther) {
  const Parsed lower =
      ReadOverMonthNumbers(SummerReadings(), "was the average temp lower in june or in july?");
  EXPECT_EQ(GroupingTexts(lower.choices), std::vector<std::string>{"Month"});
  EXPECT_EQ(testing::TopText(lower.choices), "1 asc");
  EXPECT_EQ(FilterTexts(lower.choices), std::vector<std::string>{"Month in 6|7"});
  const Parsed either =
      ReadOverMonthNumbers(SummerReadings(), "how many days in may or august had a temp above 80?");
  EXPECT_TRUE(either.choices.groupings.empty());
  EXPECT_FALSE(either.choices.top.has_value());
}

}  // namespace
}  // namespace ks::answer
