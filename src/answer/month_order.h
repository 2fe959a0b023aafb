// File: answer/month_order.h
//
// The calendar order of a column of the months (or quarters) of the year: a series over a column
// naming the months ("March", "Mar", " MAR ") reads January to December, which sorting its text
// would not. Stateless; safe on any thread.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/vocab.h"

namespace ks::answer {

// Each sampled cell of a visible text column with the month (1 to 12) it names, when every value
// of the column was sampled and each names a different month; empty for any other column, whose
// order by the calendar the samples cannot tell.
std::vector<std::pair<std::string, int>> MonthOfEachCell(const VColumn& column);

// True when `column` is the table's column of months or of quarters beside its year number
// (KeptYearAndMonthColumns, KeptYearAndQuarterColumns): its values follow one another in the
// calendar as a series does.
bool KeptPartOfYear(const VTable& table, std::string_view column);

}  // namespace ks::answer
