// Months of a year said over tables that keep their months in a column of their own (names,
// short names or numbers) beside a year number and no date: a month or a span of months of one
// year is a condition on each column, the same month of two years offered as the answer ranks
// those years, "which month" groups by the month column, and what the columns cannot keep
// surely is left unread.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

using testing::ExpectReadings;
using testing::ReadingCase;

Vocab YearMonthTable(std::string_view columns) {
  return reader::VocabFromJson(nlohmann::json::parse(
      std::string(R"({"source_id": 9, "tables": [{"ref": "t", "rows": 48, "columns": [)") +
      std::string(columns) + "]}]}"));
}

constexpr std::string_view kYearColumn =
    R"({"name": "year", "kind": "number", "db_type": "BIGINT", "distinct": 4,
        "samples": ["2001", "2002", "2003", "2004"]},)";

constexpr std::string_view kAllMonthNames =
    R"(["January", "February", "March", "April", "May", "June", "July", "August",
        "September", "October", "November", "December"])";

// Rainfall by year and month, its months written in full.
const Vocab& RainByMonthName() {
  static const Vocab kVocab = YearMonthTable(
      std::string(kYearColumn) +
      R"({"name": "month", "kind": "text", "db_type": "VARCHAR", "distinct": 12, "samples": )" +
      std::string(kAllMonthNames) +
      R"(}, {"name": "rainfall", "kind": "number", "db_type": "BIGINT", "distinct": 40})");
  return kVocab;
}

// Injuries at work by year and month, its months written short and in capitals.
const Vocab& InjuriesByShortMonth() {
  static const Vocab kVocab = YearMonthTable(std::string(kYearColumn) + R"(
      {"name": "month", "kind": "text", "db_type": "VARCHAR", "distinct": 12,
       "samples": ["JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV",
                   "DEC"]},
      {"name": "injuries", "kind": "number", "db_type": "BIGINT", "distinct": 40})");
  return kVocab;
}

// Units sold by year and month, its months numbered 1 to 12.
const Vocab& UnitsByMonthNumber() {
  static const Vocab kVocab = YearMonthTable(std::string(kYearColumn) + R"(
      {"name": "month", "kind": "number", "db_type": "BIGINT", "distinct": 12,
       "samples": ["1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"]},
      {"name": "units", "kind": "number", "db_type": "BIGINT", "distinct": 40})");
  return kVocab;
}

// Month names of which only some were sampled: how the others are written is unknown.
const Vocab& RainPartlySampled() {
  static const Vocab kVocab = YearMonthTable(std::string(kYearColumn) + R"(
      {"name": "month", "kind": "text", "db_type": "VARCHAR", "distinct": 12,
       "samples": ["Jan", "February", "Mar"]},
      {"name": "rainfall", "kind": "number", "db_type": "BIGINT", "distinct": 40})");
  return kVocab;
}

// Two columns that could each be the month.
const Vocab& RainTwoMonthColumns() {
  static const Vocab kVocab = YearMonthTable(
      std::string(kYearColumn) +
      R"({"name": "month", "kind": "text", "db_type": "VARCHAR", "distinct": 12, "samples": )" +
      std::string(kAllMonthNames) + R"(},
      {"name": "mth", "kind": "text", "db_type": "VARCHAR", "distinct": 12,
       "samples": ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov",
                   "Dec"]},
      {"name": "rainfall", "kind": "number", "db_type": "BIGINT", "distinct": 40})");
  return kVocab;
}

TEST(YearMonthPeriods, MonthsOfOneYearAreReadOnBothColumns) {
  ExpectReadings(RainByMonthName(),
                 {
                     {.question = "how much rainfall was there in march 2002?",
                      .table = "t",
                      .measures = {"sum(rainfall)"},
                      .filters = {"month = March", "year = 2002"},
                      .complete = true},
                     // A span of months within the year keeps each month of it, in the
                     // calendar's order.
                     {.question = "what was the total rainfall between march 2002 and june 2002?",
                      .table = "t",
                      .measures = {"sum(rainfall)"},
                      .filters = {"month in March|April|May|June", "year = 2002"},
                      .complete = true},
                     // The whole year is the year alone.
                     {.question = "what was the total rainfall in 2003?",
                      .table = "t",
                      .measures = {"sum(rainfall)"},
                      .filters = {"year = 2003"},
                      .complete = true},
                     // A month of every year stays the value of the month column.
                     {.question = "what was the average rainfall in march?",
                      .table = "t",
                      .measures = {"avg(rainfall)"},
                      .filters = {"month = March"},
                      .complete = true},
                 });
  // The month is written as the column writes it.
  ExpectReadings(InjuriesByShortMonth(),
                 {
                     {.question = "how many injuries were there in march 2001?",
                      .table = "t",
                      .measures = {"sum(injuries)"},
                      .filters = {"month = MAR", "year = 2001"},
                      .complete = true},
                 });
  ExpectReadings(UnitsByMonthNumber(),
                 {
                     {.question = "how many units were sold in march 2004?",
                      .table = "t",
                      .measures = {"sum(units)"},
                      .filters = {"month = 3", "year = 2004"},
                      .complete = true},
                     {.question = "how many units were sold between october and december 2004?",
                      .table = "t",
                      .measures = {"sum(units)"},
                      .filters = {"month in 10|11|12", "year = 2004"},
                      .complete = true},
                 });
}

// A span across a year's end is no condition on each column; a month column whose spelling is
// not wholly known, or two columns that could be the month, keep no month.
TEST(YearMonthPeriods, WhatTheColumnsCannotKeepIsLeftUnread) {
  struct Case {
    const Vocab& vocab;
    const char* question;
  };
  const Case cases[] = {
      {RainByMonthName(), "what was the total rainfall between march 2002 and june 2003?"},
      {UnitsByMonthNumber(), "how many units were sold between november 2002 and february 2003?"},
      {RainPartlySampled(), "how much rainfall was there in march 2002?"},
      {RainTwoMonthColumns(), "how much rainfall was there in march 2002?"},
  };
  const Calendar calendar{.today = absl::CivilDay(2025, 6, 15)};
  for (const Case& c : cases) {
    const Parsed parsed = Parse(c.vocab, c.question, calendar);
    for (const Filter& filter : parsed.choices.filters) {
      EXPECT_NE(filter.column, "month") << c.question;
      EXPECT_NE(filter.column, "mth") << c.question;
    }
    EXPECT_FALSE(parsed.complete) << c.question;
  }
}

// The same month of two years offered as the answer ranks the two years on that month; two
// different months would keep each month of both years, which is neither period.
TEST(YearMonthPeriods, SameMonthOfTwoYearsRanksTheYears) {
  ExpectReadings(InjuriesByShortMonth(),
                 {
                     {.question = "were there more injuries in july 2001 or july 2003?",
                      .table = "t",
                      .measures = {"sum(injuries)"},
                      .groupings = {"year"},
                      .filters = {"month = JUL", "year in 2001|2003"},
                      .complete = true,
                      .top = "1"},
                     {.question = "were there fewer injuries in march 2002 or in march 2004?",
                      .table = "t",
                      .measures = {"sum(injuries)"},
                      .groupings = {"year"},
                      .filters = {"month = MAR", "year in 2002|2004"},
                      .complete = true,
                      .top = "1 asc"},
                 });
  const Calendar calendar{.today = absl::CivilDay(2025, 6, 15)};
  const Parsed parsed = Parse(InjuriesByShortMonth(),
                              "were there more injuries in july 2001 or august 2003?", calendar);
  EXPECT_FALSE(parsed.complete);
}

// "Which month" groups by the month column within the year kept, or as an average over the
// years; the months of every year added together are no month's figure, and an average "per
// month" is one over the rows, each a month, not one of each month of the year.
TEST(YearMonthPeriods, MonthAskedGroupsByTheMonthColumn) {
  ExpectReadings(RainByMonthName(),
                 {
                     {.question = "which month of 2003 had the most rainfall?",
                      .table = "t",
                      .measures = {"sum(rainfall)"},
                      .groupings = {"month"},
                      .filters = {"year = 2003"},
                      .complete = true,
                      .top = "1"},
                     {.question = "what was the rainfall by month in 2002?",
                      .table = "t",
                      .measures = {"sum(rainfall)"},
                      .groupings = {"month"},
                      .filters = {"year = 2002"},
                      .complete = true},
                     {.question = "which month had the highest average rainfall?",
                      .table = "t",
                      .measures = {"avg(rainfall)"},
                      .groupings = {"month"},
                      .complete = true,
                      .top = "1"},
                     {.question = "which year had the most rainfall?",
                      .table = "t",
                      .measures = {"sum(rainfall)"},
                      .groupings = {"year"},
                      .complete = true,
                      .top = "1"},
                     {.question = "what was the average rainfall per month in 2002?",
                      .table = "t",
                      .measures = {"avg(rainfall)"},
                      .filters = {"year = 2002"},
                      .complete = true},
                 });
  const Calendar calendar{.today = absl::CivilDay(2025, 6, 15)};
  for (const char* question : {"which month had the most rainfall?"}) {
    const Parsed parsed = Parse(RainByMonthName(), question, calendar);
    EXPECT_FALSE(parsed.complete) << question;
  }
}

}  // namespace
}  // namespace ks::answer
