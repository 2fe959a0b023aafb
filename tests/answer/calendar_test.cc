/*
 * Checks financial-year arithmetic, period labels and the reading of written dates against dates
 * pinned in advance. Most tests walk a table of cases, and those on labels, quarters and steps
 * back build their Calendar with WithStart, so that a row or test can choose the first month of
 * the financial year. Periods carry their dates as YYYY-MM-DD text, and the end is the first day
 * after the period, which the expected labels and ranges rely on. The later tests turn to the free
 * functions that read text into days and write days back as text.
 */
#include "answer/calendar.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "answer/period_phrases.h"

namespace ks::answer {
namespace {

using absl::CivilDay;

// Today is pinned to 15 June 2025 so that results counted from today do not change with the clock.
// The region keeps its defaults, so a test that needs other label or display habits sets them on
// the returned calendar.
Calendar WithStart(int fy_start) {
  return Calendar{.fy_start = fy_start, .today = CivilDay(2025, 6, 15)};
}

// Goes through Make, so the calendar itself writes the start and end text. The end passed in is
// exclusive: 1 Jan to 1 Feb 2025 means the month of January.
Period Span(const Calendar& calendar, CivilDay start, CivilDay end, std::string kind = "range") {
  return calendar.Make("", kind, false, start, end);
}

// A first month counts when it lies between 1 and 12. The values 0, 13 and -1 sit outside that
// range and give way to the region's month, 7.
TEST(Calendar, StartMonthFallsBackToRegion) {
  Calendar calendar;
  calendar.region.fy_start_month = 7;
  for (int outside : {0, 13, -1}) {
    calendar.fy_start = outside;
    EXPECT_EQ(calendar.FYStart(), 7) << outside;
  }
  // The lowest valid month must win over the region's 7, or a January year could not be chosen in
  // a region that starts in July.
  calendar.fy_start = 1;
  EXPECT_EQ(calendar.FYStart(), 1);
}

// A financial year is numbered by the calendar year it starts in. With an April start, 31 Mar 2025
// belongs to the year begun in April 2024 and lies 11 months after its first month; 11 / 3 is 3 in
// whole numbers, so it is quarter 4. With a July start, January is 6 months in, which gives
// quarter 3.
TEST(Calendar, FinancialYearAndQuarterOfDay) {
  struct Case {
    int fy_start;
    CivilDay day;
    int fy, quarter;
  } const cases[] = {
      {4, CivilDay(2025, 3, 31), 2024, 4},   {4, CivilDay(2025, 4, 1), 2025, 1},
      {4, CivilDay(2025, 1, 15), 2024, 4},   {7, CivilDay(2025, 1, 15), 2024, 3},
      {1, CivilDay(2025, 1, 15), 2025, 1},   {1, CivilDay(2025, 12, 31), 2025, 4},
      {12, CivilDay(2025, 11, 30), 2024, 4}, {12, CivilDay(2025, 12, 1), 2025, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "S " << c.fy_start << " " << c.day);
    const Calendar calendar = WithStart(c.fy_start);
    EXPECT_EQ(calendar.FYOf(c.day), c.fy);
    const Quarter quarter = calendar.QuarterOf(c.day);
    EXPECT_EQ(quarter.fy, c.fy);
    EXPECT_EQ(quarter.quarter, c.quarter);
    // Turns the quarter back into days, so a quarter number that is off by one shows up even where
    // the table's own figure shares the mistake.
    const DayRange range = calendar.QuarterRange(quarter.fy, quarter.quarter);
    EXPECT_LE(range.start, c.day);
    // Strictly less, because the range ends on the first day after the quarter. For 31 Mar 2025
    // with an April start the end is 1 Apr 2025.
    EXPECT_LT(c.day, range.end);
  }
}

TEST(Calendar, FinancialYearLabels) {
  Calendar calendar = WithStart(4);
  EXPECT_EQ(calendar.FYLabel(2025), "FY 2025-26");
  // The second year is cut to two digits: 2099 + 1 is 2100, written as 00.
  EXPECT_EQ(calendar.FYLabel(2099), "FY 2099-00");
  // With "end" the label names the year in which the financial year closes, so the one begun in
  // April 2025 becomes FY 2026.
  calendar.region.fy_label = "end";
  EXPECT_EQ(calendar.FYLabel(2025), "FY 2026");
  // A January year opens and closes in the same calendar year, so even the "end" style shows 2025.
  calendar.fy_start = 1;
  EXPECT_EQ(calendar.FYLabel(2025), "FY 2025");
  calendar.fy_start = 4;
  // The closing year is one above the largest 32-bit int, so adding 1 in that type would overflow
  // before the label is written.
  EXPECT_EQ(calendar.FYLabel(2147483647), "FY 2147483648");
}

// Reads one or two written years into the year the financial year starts in. Two years must fit
// together: 2024 with 25 gives 2024, while 2024 with 26 or with 2024 again is refused for an April
// start. One year alone is taken as the closing year, so 25 gives 2024 with an April start and
// 2025 with a January start. Text that is no number, or a year too large, gives no value.
TEST(Calendar, FYStartYear) {
  struct Case {
    int fy_start;
    std::string first, second;
    std::optional<int> want;
  } const cases[] = {
      {4, "2024", "26", std::nullopt},
      {4, "24", "25", 2024},
      {4, "2024", "25", 2024},
      {4, "2024", "2025", 2024},
      {4, "2099", "00", 2099},
      {4, "25", "", 2024},
      {1, "25", "", 2025},
      {1, "24", "25", 2024},
      {4, "2025", "", 2024},
      {4, "x", "", std::nullopt},
      {4, "99999999999", "", std::nullopt},
      {4, "2147483647", "", std::nullopt},
      {4, "2024", "2024", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first + "/" + c.second + " S " + std::to_string(c.fy_start));
    EXPECT_EQ(WithStart(c.fy_start).FYStartYear(c.first, c.second), c.want);
  }
}

// The first month of the financial year decides which name a span gets. Quarters of a year begun
// in February open in February, May, August and November, so January to March is then a plain span
// of months. The last day shown is the day before the stored end: an end of 2025-03-10 reads as 9
// Mar 2025.
TEST(Calendar, Labels) {
  struct Case {
    int fy_start;
    std::string kind;
    std::string phrase;
    // Empty text leaves that side open. Text that is no date, such as "junk", is labelled in the
    // same way as an open side.
    std::string start, end;
    std::string want;
  } const cases[] = {
      // Quarters: financial where the start is a financial-quarter start, else a span.
      {7, "range", "", "2025-01-01", "2025-04-01", "Q3 FY 2024-25 (Jan–Mar 2025)"},
      {4, "range", "", "2025-01-01", "2025-04-01", "Q4 FY 2024-25 (Jan–Mar 2025)"},
      {2, "range", "", "2025-01-01", "2025-04-01", "Jan–Mar 2025"},
      {1, "range", "", "2025-01-01", "2025-04-01", "Q1 2025 (Jan–Mar 2025)"},
      // A whole January year is a financial year before it is a calendar year.
      {1, "range", "", "2025-01-01", "2026-01-01", "FY 2025"},
      {4, "range", "", "2025-01-01", "2026-01-01", "Calendar year 2025"},
      {4, "range", "", "2024-04-01", "2025-04-01", "FY 2024-25"},
      // Open ends.
      {4, "range", "", "", "2025-03-05", "Before 5 Mar 2025"},
      {4, "range", "", "2025-03-05", "", "From 5 Mar 2025"},
      {4, "range", "", "", "", "All dates"},
      {4, "range", "", "junk", "", "All dates"},
      // To-date and rolling labels use the phrase.
      {4, "to_date", "this FY so far", "2025-04-01", "2025-06-16",
       "FY 2025-26 so far (1 Apr 2025 – 15 Jun 2025)"},
      {4, "to_date", "this month so far", "2025-06-01", "2025-06-16",
       "This month so far (1 Jun 2025 – 15 Jun 2025)"},
      {4, "rolling_month", "last 3 months", "2025-03-01", "2025-06-01",
       "Last 3 months (Mar–May 2025)"},
      // Spans of days and months.
      {4, "range", "", "2025-03-05", "2025-03-10", "5 Mar 2025 – 9 Mar 2025"},
      {4, "range", "", "2025-03-05", "2025-03-06", "5 Mar 2025"},
      {4, "range", "", "2024-11-01", "2025-02-01", "Nov 2024–Jan 2025"},
      {4, "month", "", "2025-02-01", "2025-03-01", "Feb 2025"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start + ".." + c.end + " S " + std::to_string(c.fy_start));
    // Filled in field by field instead of through Span, since the table needs open and unreadable
    // dates that a CivilDay cannot hold.
    Period period{.phrase = c.phrase, .start = c.start, .end = c.end, .kind = c.kind};
    EXPECT_EQ(WithStart(c.fy_start).Label(period), c.want);
  }
  // A null period means no limit on dates, the same as one whose start and end are both empty.
  EXPECT_EQ(WithStart(4).Label(nullptr), "All dates");
}

TEST(Calendar, MonthFirstRegionShowsDaysMonthFirst) {
  Calendar calendar = WithStart(4);
  // This setting governs how days are written out. The order in which typed dates are read is a
  // separate setting, date_order, which the ParseDate test changes.
  calendar.region.date_display = "mdy";
  Period period{.start = "2025-03-05", .end = "2025-03-10"};
  EXPECT_EQ(calendar.Label(period), "Mar 5, 2025 – Mar 9, 2025");
}

// Previous ends where the given period starts, so the two touch without sharing a day. Whole
// months are stepped back by month count, other spans by day count: 1 to 16 June is 15 days, so
// the period before begins on 17 May. YearBefore moves both dates back one calendar year.
TEST(Calendar, PreviousAndYearBefore) {
  const Calendar calendar = WithStart(4);
  struct Case {
    CivilDay start, end;
    std::string previous_start, previous_end;
    std::string year_start, year_end;
  } const cases[] = {
      // A financial year steps back a whole year.
      {CivilDay(2024, 4, 1), CivilDay(2025, 4, 1), "2023-04-01", "2024-04-01", "2023-04-01",
       "2024-04-01"},
      // Fifteen days are fifteen days, not the month before.
      {CivilDay(2025, 6, 1), CivilDay(2025, 6, 16), "2025-05-17", "2025-06-01", "2024-06-01",
       "2024-06-16"},
      // Whole months step back whole months whatever their lengths.
      {CivilDay(2025, 3, 1), CivilDay(2025, 4, 1), "2025-02-01", "2025-03-01", "2024-03-01",
       "2024-04-01"},
      {CivilDay(2024, 2, 1), CivilDay(2024, 3, 1), "2024-01-01", "2024-02-01", "2023-02-01",
       "2023-03-01"},
      // 29 February moves into March a year earlier.
      {CivilDay(2024, 2, 29), CivilDay(2024, 3, 1), "2024-02-28", "2024-02-29", "2023-03-01",
       "2023-03-01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << ".." << c.end);
    Period period = Span(calendar, c.start, c.end);
    // Set by hand so that the check further down can expect the previous period to be relative as
    // well.
    period.relative = true;
    const auto previous = calendar.Previous(period);
    ASSERT_TRUE(previous.has_value());
    EXPECT_EQ(previous->start, c.previous_start);
    EXPECT_EQ(previous->end, c.previous_end);
    EXPECT_EQ(previous->phrase, "previous period");
    EXPECT_EQ(previous->kind, "range");
    EXPECT_TRUE(previous->relative);
    // RelativeTo picks the calculation by name. Comparing whole periods keeps the named route in
    // step with the direct call.
    EXPECT_EQ(calendar.RelativeTo("previous_period", period), previous);

    const auto year = calendar.YearBefore(period);
    ASSERT_TRUE(year.has_value());
    EXPECT_EQ(year->start, c.year_start);
    EXPECT_EQ(year->end, c.year_end);
    EXPECT_EQ(year->phrase, "same period last year");
    EXPECT_EQ(calendar.RelativeTo("same_period_last_year", period), year);
  }
}

// Both steps need two real days with the end after the start. An open side, dates in reverse,
// equal dates and the impossible 30 February each give no value.
TEST(Calendar, NoPreviousWithoutTwoDatesInOrder) {
  const Calendar calendar = WithStart(4);
  const Period cases[] = {
      {.start = "2025-01-01"},
      {.end = "2025-01-01"},
      {.start = "2025-02-01", .end = "2025-01-01"},
      {.start = "2025-01-01", .end = "2025-01-01"},
      {.start = "2025-02-30", .end = "2025-03-01"},
  };
  for (const Period& period : cases) {
    SCOPED_TRACE(period.start + ".." + period.end);
    EXPECT_FALSE(calendar.Previous(period).has_value());
    EXPECT_FALSE(calendar.YearBefore(period).has_value());
  }
  // The period here is a good one, so the empty result comes from the name, which RelativeTo does
  // not know.
  EXPECT_FALSE(
      calendar.RelativeTo("next_period", Span(calendar, CivilDay(2025, 1, 1), CivilDay(2025, 2, 1)))
          .has_value());
}

TEST(Calendar, AnchorToDataOnlyWhenTheDataEndedBeforeThisQuarter) {
  // Today is 15 Jun 2025; the current financial quarter began on 1 Apr 2025.
  const Calendar calendar = WithStart(4);
  // The rows sit on both sides of the boundary: data ending on 31 March moves today back, data
  // ending on 1 April leaves it alone.
  const struct {
    std::optional<CivilDay> latest;
    CivilDay want_today;
    bool anchored;
  } cases[] = {
      {std::nullopt, CivilDay(2025, 6, 15), false},
      {CivilDay(2019, 3, 30), CivilDay(2019, 3, 30), true},
      {CivilDay(2025, 3, 31), CivilDay(2025, 3, 31), true},
      {CivilDay(2025, 4, 1), CivilDay(2025, 6, 15), false},
      {CivilDay(2025, 6, 15), CivilDay(2025, 6, 15), false},
      {CivilDay(2026, 1, 1), CivilDay(2025, 6, 15), false},  // a date in the future fixes nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.latest ? FormatDay(*c.latest) : "none");
    const Calendar got = AnchorToData(calendar, c.latest);
    EXPECT_EQ(got.Today(), c.want_today);
    EXPECT_EQ(got.data_anchor.has_value(), c.anchored);
    // Anchoring changes the day counted from, not the shape of the financial year.
    EXPECT_EQ(got.FYStart(), 4);
  }

  // Relative periods then fall where the data is.
  const Calendar anchored = AnchorToData(calendar, CivilDay(2019, 3, 30));
  // Counted from 30 Mar 2019, last month is February 2019. Counted from the pinned today it would
  // have been May 2025.
  const std::optional<Period> last_month = Resolve(anchored, "last month");
  ASSERT_TRUE(last_month);
  EXPECT_EQ(last_month->start, "2019-02-01");
  EXPECT_EQ(last_month->end, "2019-03-01");
}

// An all-number date with the year last follows the region: 03/04/2025 is 3 April or 4 March. A
// month written as a word settles the order by itself. A year must be given, a misspelt month is
// refused, and a leading weekday is accepted in full but not as "Wed".
TEST(ParseDate, WrittenForms) {
  RegionFacts day_first;
  RegionFacts month_first;
  month_first.date_order = "mdy";
  struct Case {
    std::string text;
    // Held by reference, so both RegionFacts above must outlive the table.
    const RegionFacts& region;
    std::optional<CivilDay> want;
  } const cases[] = {
      {"03/04/2025", day_first, CivilDay(2025, 4, 3)},
      {"03/04/2025", month_first, CivilDay(2025, 3, 4)},
      {"5th Sept 2025", day_first, CivilDay(2025, 9, 5)},
      {"5th March, 2025", day_first, CivilDay(2025, 3, 5)},
      {"05-mar-2025", day_first, CivilDay(2025, 3, 5)},
      {"March 5, 2025", day_first, CivilDay(2025, 3, 5)},
      {"Mar. 5 2025", day_first, CivilDay(2025, 3, 5)},
      {" 2025-03-05 ", day_first, CivilDay(2025, 3, 5)},
      // Year first is year, month, day wherever the region puts the day.
      {"2025/03/05", day_first, CivilDay(2025, 3, 5)},
      {"2025/3/5", month_first, CivilDay(2025, 3, 5)},
      {"2025/13/05", day_first, std::nullopt},
      {"29 Feb 2024", day_first, CivilDay(2024, 2, 29)},
      {"5th of March 2025", day_first, CivilDay(2025, 3, 5)},
      {"5 of March, 2025", day_first, CivilDay(2025, 3, 5)},
      // A weekday said first must be that day's (5 March 2025 was a Wednesday).
      {"Wednesday, 5 March 2025", day_first, CivilDay(2025, 3, 5)},
      {"Wednesday March 5, 2025", day_first, CivilDay(2025, 3, 5)},
      {"Monday 5 March 2025", day_first, std::nullopt},
      {"Wed 5 March 2025", day_first, std::nullopt},
      // Impossible days never roll over.
      {"2025-02-29", day_first, std::nullopt},
      {"31/04/2025", day_first, std::nullopt},
      {"31 April 2025", day_first, std::nullopt},
      {"13/13/2025", day_first, std::nullopt},
      {"0/1/2025", day_first, std::nullopt},
      {"sepember 5, 2025", day_first, std::nullopt},
      {"5 March", day_first, std::nullopt},
      {"yesterday", day_first, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseDate(c.text, c.region), c.want);
  }
}

// The result is the first day of the month. Two digits after the month are a year, so "may 12" is
// May 2012 and not 12 May; one digit or five are refused. Straight and curly apostrophes both
// work.
TEST(ParseMonthYear, Forms) {
  struct Case {
    std::string text;
    std::optional<CivilDay> want;
  } const cases[] = {
      {"Mar 2025", CivilDay(2025, 3, 1)},
      {"march'25", CivilDay(2025, 3, 1)},
      {"Sept. 2024", CivilDay(2024, 9, 1)},
      {"may 12", CivilDay(2012, 5, 1)},
      {"dec-2024", CivilDay(2024, 12, 1)},
      {"june’24", CivilDay(2024, 6, 1)},
      {"Mar 5", std::nullopt},
      {"2025", std::nullopt},
      {"Mar 20255", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseMonthYear(c.text), c.want);
  }
}

// Stricter than ParseDate: months and days need two digits, and a time after the date is refused,
// so stored dates have a single spelling.
TEST(ParseDay, OnlyRealDaysInIsoForm) {
  EXPECT_EQ(ParseDay("2025-06-15"), CivilDay(2025, 6, 15));
  for (const std::string text :
       {"2025-6-15", "2025-02-29", "2025-13-01", "", "15/06/2025", "2025-06-15T00:00:00"}) {
    EXPECT_FALSE(ParseDay(text).has_value()) << text;
  }
  // Years below 1000 are padded to four digits, which keeps the order of the text the same as the
  // order of the days.
  EXPECT_EQ(FormatDay(CivilDay(987, 1, 2)), "0987-01-02");
}

}  // namespace
}  // namespace ks::answer
