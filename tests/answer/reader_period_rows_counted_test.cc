// Rows kept one month of one year each, without a date: "how many months had ..." counts the
// rows the conditions keep, and an average "per month" is over the rows.
#include <gtest/gtest.h>

#include <string_view>

#include "answer/reader.h"
#include "answer/reader_text.h"

namespace ks::answer {
namespace {

using testing::ExpectReadings;

constexpr std::string_view kWardMonths = R"({"ref": "ward_months", "rows": 48, "columns": [
    {"name": "year", "kind": "number", "db_type": "BIGINT", "distinct": 4, "filled": 48,
     "least": 2001, "most": 2004, "samples": ["2001", "2002", "2003", "2004"]},
    {"name": "month", "kind": "text", "distinct": 12, "filled": 48,
     "samples": ["January", "February", "March", "April"]},
    {"name": "admissions", "kind": "number", "db_type": "BIGINT", "distinct": 45, "filled": 48,
     "least": 310, "most": 990, "samples": ["310", "512", "990"]}]})";

// The same figure with a ward beside each month: a row is no longer a month.
constexpr std::string_view kWardsByMonth = R"({"ref": "wards_by_month", "rows": 96, "columns": [
    {"name": "year", "kind": "number", "db_type": "BIGINT", "distinct": 4, "filled": 96,
     "least": 2001, "most": 2004, "samples": ["2001", "2002", "2003", "2004"]},
    {"name": "month", "kind": "text", "distinct": 12, "filled": 96,
     "samples": ["January", "February", "March", "April"]},
    {"name": "ward", "kind": "text", "distinct": 2, "filled": 96, "samples": ["North", "South"]},
    {"name": "admissions", "kind": "number", "db_type": "BIGINT", "distinct": 90, "filled": 96,
     "least": 150, "most": 500, "samples": ["150", "256", "500"]}]})";

TEST(PeriodRowsCounted, MonthsAreTheRowsOfOneMonthEach) {
  ExpectReadings(testing::FileVocab(kWardMonths, 1),
                 {{"how many months had more than 900 admissions?",
                   "ward_months",
                   {"count(*)"},
                   {},
                   {"admissions > 900"},
                   true},
                  {"what was the average number of admissions per month in 2003?",
                   "ward_months",
                   {"avg(admissions)"},
                   {},
                   {"year = 2003"},
                   true}});
}

TEST(PeriodRowsCounted, RowsOfSeveralThingsAMonthAreNoMonths) {
  ExpectReadings(testing::FileVocab(kWardsByMonth, 1),
                 {{"how many months had more than 400 admissions?",
                   "wards_by_month",
                   {"count_distinct(month)"},
                   {},
                   {"admissions > 400"},
                   false}});
}

}  // namespace
}  // namespace ks::answer
