// File: answer/calendar.h
//
// The calendar knows the month in which the financial year starts and today's date, and does
// the date arithmetic behind periods: financial years and quarters, period labels, the period
// just before a period and the same period a year earlier, and the reading of dates and
// months written in questions.
//
// Dates are calendar days; a period runs from its start (inside) to its end (the first day
// after it), written "YYYY-MM-DD". Financial years are numbered by the calendar year in which
// they start; quarters are financial quarters; labels use the en dash. A Calendar is a small
// value made for each use; all operations are const and safe on any thread.
//
// Example:
//   Calendar calendar{.fy_start = 4, .today = absl::CivilDay(2025, 6, 15)};
//   calendar.FYLabel(calendar.FYOf(absl::CivilDay(2025, 1, 15)));   // "FY 2024-25"
#pragma once

#include <absl/time/civil_time.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "answer/choices.h"
#include "answer/region_facts.h"

namespace ks::answer {

// A span of days, end exclusive.
struct DayRange {
  absl::CivilDay start;
  absl::CivilDay end;
};

struct Quarter {
  int fy = 0;       // the financial year, by the calendar year it starts in
  int quarter = 0;  // 1 to 4, counted from the financial-year start
};

struct Calendar {
  // Month of the financial-year start; a value outside 1 to 12 means the region's.
  int fy_start = 0;
  // Today; nullopt stands for the current date (in the local time zone).
  std::optional<absl::CivilDay> today;
  // The active region's facts, read for labels, dates and the default start month.
  RegionFacts region;
  // Set when `today` is the latest date of the data rather than the current date (see
  // AnchorToData), so that an answer can say what relative periods were counted from.
  std::optional<absl::CivilDay> data_anchor;

  // The start month in force.
  int FYStart() const;
  absl::CivilDay Today() const;

  int FYOf(absl::CivilDay day) const;
  std::string FYLabel(int fy) const;
  DayRange FYRange(int fy) const;
  Quarter QuarterOf(absl::CivilDay day) const;
  DayRange QuarterRange(int fy, int quarter) const;

  // The start year of a financial year written in a question as one year ("25", "2025": the
  // year it ends in, unless the year starts in January) or as two ("2024", "25"); nullopt when
  // unreadable or when the second year does not follow the first.
  std::optional<int> FYStartYear(std::string_view first, std::string_view second = "") const;

  // A new period with origin "user" and its label.
  Period Make(std::string_view phrase, std::string_view kind, bool relative,
              std::optional<absl::CivilDay> start, std::optional<absl::CivilDay> end) const;

  // The period in words; "All dates" for none.
  std::string Label(const Period* period) const;
  std::string Label(const Period& period) const { return Label(&period); }

  // The period of the same length just before (whole months when the period is whole months),
  // or nullopt when the period's dates are not both readable with the end after the start.
  std::optional<Period> Previous(const Period& period) const;
  // The same period one year earlier (29 February moves to 1 March), or nullopt as Previous.
  std::optional<Period> YearBefore(const Period& period) const;
  // "previous_period" gives Previous, "same_period_last_year" YearBefore, anything else none.
  std::optional<Period> RelativeTo(std::string_view marker, const Period& period) const;
};

// The calendar relative periods ("last month", "this year") are counted from, for data whose
// latest date is `latest`. Data that ended before the current financial quarter would offer only
// empty periods, so its latest date becomes today (and data_anchor); data reaching into the
// current quarter, or of unknown or future end, keeps the calendar as it is.
Calendar AnchorToData(const Calendar& calendar, std::optional<absl::CivilDay> latest);

// "YYYY-MM-DD" of a day, and the reverse (nullopt for anything else or an impossible day).
std::string FormatDay(absl::CivilDay day);
std::optional<absl::CivilDay> ParseDay(std::string_view text);

// The period's start and end when both are readable and the end is after the start.
std::optional<DayRange> PeriodDates(const Period& period);

// Label pieces: "5 Mar 2025" (or "Mar 5, 2025" where dates are shown month first),
// "Mar 2025", and a span from start to end (exclusive) such as "Jan–Mar 2025".
std::string DayLabel(absl::CivilDay day, const RegionFacts& region);
std::string MonthLabel(absl::CivilMonth month);
std::string SpanLabel(absl::CivilDay start, absl::CivilDay end, const RegionFacts& region);

// "Jan" to "Dec" for months 1 to 12.
std::string_view MonthAbbrev(int month);
// The month number of a month word ("sept" 9), ignoring case and a final full stop.
std::optional<int> MonthNumber(std::string_view word);
// The ISO number of a weekday's name or its three letters ("Saturday" 6, "mon" 1), ignoring
// case and a final full stop.
std::optional<int> WeekdayNumber(std::string_view word);

// A date written in a question: "5th March, 2025", "the 5th of March 2025" (without "the"),
// "March 5, 2025", "2025-03-05", "2025/03/05" or "05/03/2025" (month first where the region
// reads dates so; a part above 12 is the day whatever the region), perhaps after its weekday
// ("Wednesday, 5 March 2025"), which must be that day's. Impossible days are no dates, and so is an
// all-number date whose both parts could be the month when the order is neither "dmy" nor "mdy".
std::optional<absl::CivilDay> ParseDate(std::string_view text, const RegionFacts& region);
// A month with its year ("Mar 2025", "march'25"), as the first day of that month.
std::optional<absl::CivilDay> ParseMonthYear(std::string_view text);

// The month alternation the date and period patterns share.
extern const char kMonthPattern[];

}  // namespace ks::answer
