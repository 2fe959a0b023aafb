// File: answer/month_numbers.h
//
// Columns that number the months of the year (Month of 1 to 12) or the days of a month (Day of 1
// to 31), as tables of daily readings keep them beside, or instead of, a date; and the names
// their numbers stand for. Stateless; safe on any thread.
#pragma once

#include <optional>
#include <string>

#include "answer/vocab.h"

namespace ks::answer {

// True for a visible column of whole numbers named month ("Month", "mon", "mo", "mth") with no
// more than 12 different values, none of its samples outside 1 to 12.
bool HoldsMonthNumbers(const VColumn& column);

// True for a visible column of whole numbers named day of the month ("Day", "dy", "dom",
// "day_of_month", "date_of_month") with no more than 31 different values, none of its samples
// outside 1 to 31.
bool HoldsDayOfMonthNumbers(const VColumn& column);

// The table's one column of month numbers; null when none or several.
const VColumn* MonthNumberColumn(const VTable& table);

// The table's one column of days of the month; null when none or several.
const VColumn* DayOfMonthNumberColumn(const VTable& table);

// The table's one year number named year alone ("year", "Yr"), as the year of dates kept in
// parts; null when none or several. A year named for something ("founded year") is no such part.
const VColumn* YearNumberColumn(const VTable& table);

// "August" for 8; nullopt outside 1 to 12.
std::optional<std::string> MonthNameOf(int month);

}  // namespace ks::answer
