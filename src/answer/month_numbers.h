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

// True for a visible column of whole numbers named day ("Day", "dy") with no more than 31
// different values, none of its samples outside 1 to 31.
bool HoldsDayOfMonthNumbers(const VColumn& column);

// The table's one column of month numbers; null when none or several.
const VColumn* MonthNumberColumn(const VTable& table);

// "August" for 8; nullopt outside 1 to 12.
std::optional<std::string> MonthNameOf(int month);

}  // namespace ks::answer
