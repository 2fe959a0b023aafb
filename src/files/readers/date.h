// File: files/readers/date.h
//
// Reading calendar dates written as text: ISO dates and date-times, day-first
// and month-first numeric dates with slashes, hyphens or full stops, two- and
// four-digit years, English month names and abbreviations, and month-and-year
// forms. One ordered list of 44 strptime-style formats (DateFormats) drives
// everything: ParseDate takes the first format that reads the whole text,
// optionally skipping the formats of the other day/month order, and Readings
// gives both the day-first and the month-first reading so that a caller can
// see whether a text is ambiguous. A time of day is checked for form and then
// dropped.
//
// Each format is compiled once into a small backtracking matcher with the
// semantics of an anchored, case-insensitive, leftmost-first regular
// expression whose match must cover the whole text. Matching allocates
// nothing. All functions are thread-safe.
//
// Example:
//   auto r = ParseDate("05/03/2024", "mdy");   // 2024-05-03, format "%m/%d/%Y"
//   if (r) Use(r->date.ISO());
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "files/core/parsed.h"

namespace ks::files::readers {

struct DateReading {
  core::Date date;
  std::string_view format;  // one of DateFormats (static storage)
};

struct DateReadings {
  std::optional<core::Date> day_first;
  std::optional<core::Date> month_first;
};

// The 44 formats, in the order ParseDate tries them.
std::span<const std::string_view> DateFormats();
// The eight formats without a day (a date read with one has day 1), "2024-03" among them.
std::span<const std::string_view> MonthOnlyFormats();

// The first format of DateFormats that reads the trimmed text. order "dmy"
// skips the month-first formats, "mdy" the day-first ones, anything else
// nothing.
std::optional<DateReading> ParseDate(std::string_view text, std::string_view order);

// The first day-first and the first month-first reading of the trimmed text;
// both fail when it does not start with an ASCII digit.
DateReadings Readings(std::string_view text);

// One format against the whole (untrimmed) text. Directives: %d %m %y %Y %H
// %M %S %f %b %B and %%; a format with another directive reads nothing.
std::optional<core::Date> Strptime(std::string_view text, std::string_view format);

// Whether a trimmed text is a season written with its two years ("2010-11": its second year
// the first's next), which "%Y-%m" also reads as a month. A column whose every text is one
// holds seasons, not months.
bool IsSeasonText(std::string_view text);

// Days of the month in the proleptic Gregorian calendar.
int DaysIn(int year, int month);

}  // namespace ks::files::readers
