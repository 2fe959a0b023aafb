// Tables whose rows are each a period of a year (a year beside its days, weeks, months or
// quarters): counting their rows counts periods, so "how many accidents" over a day's figure of
// them is no count of rows.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"

namespace ks::answer {
namespace {

using testing::MeasureTexts;

// Two years of daily figures: y is a day's number of something the file does not name.
constexpr std::string_view kDailyFigures = R"({"ref": "road_days", "rows": 730, "columns": [
    {"name": "year", "kind": "number", "distinct": 2, "samples": ["1961", "1962"]},
    {"name": "day", "kind": "number", "distinct": 365},
    {"name": "limit", "kind": "text", "distinct": 2, "filled": 730, "samples": ["no", "yes"]},
    {"name": "y", "kind": "number"}]})";

// The same figures kept under the name of what they count.
constexpr std::string_view kNamedDailyFigures = R"({"ref": "accidents", "rows": 730, "columns": [
    {"name": "year", "kind": "number", "distinct": 2, "samples": ["1961", "1962"]},
    {"name": "day", "kind": "number", "distinct": 365},
    {"name": "y", "kind": "number"}]})";

// One row per accident, with the year it happened in and the day of that year.
constexpr std::string_view kOneRowPerAccident = R"({"ref": "crashes", "rows": 4000, "columns": [
    {"name": "year", "kind": "number", "distinct": 2, "samples": ["1961", "1962"]},
    {"name": "day", "kind": "number", "distinct": 365},
    {"name": "severity", "kind": "text", "distinct": 3, "filled": 4000,
     "samples": ["fatal", "serious", "slight"]}]})";

Parsed ReadPeriodRows(std::string_view tables, std::string_view question) {
  return Parse(testing::FileVocab(tables, 9), question,
               Calendar{.today = absl::CivilDay(2025, 6, 15)});
}

TEST(PeriodRows, PluralThatIsNoPeriodIsNotCountedAsTheRows) {
  for (const std::string_view tables : {kDailyFigures, kNamedDailyFigures}) {
    for (const std::string_view question :
         {"how many accidents were there in 1962?", "what was the total number of accidents?"}) {
      SCOPED_TRACE(question);
      EXPECT_FALSE(ReadPeriodRows(tables, question).complete);
    }
  }
}

TEST(PeriodRows, PeriodsAndOtherTablesAreStillCounted) {
  struct Case {
    std::string_view tables;
    std::string_view question;
  };
  for (const Case& c : {Case{kDailyFigures, "how many days in 1962?"},
                        Case{kDailyFigures, "how many rows are there?"},
                        Case{kOneRowPerAccident, "how many crashes were there in 1962?"}}) {
    SCOPED_TRACE(c.question);
    const Parsed parsed = ReadPeriodRows(c.tables, c.question);
    EXPECT_TRUE(parsed.complete);
    EXPECT_EQ(MeasureTexts(parsed.choices), std::vector<std::string>{"count(*)"});
  }
}

}  // namespace
}  // namespace ks::answer
