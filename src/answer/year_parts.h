// File: answer/year_parts.h
//
// What the readings of tables kept by a year and a part of it (a quarter, a month) in columns of
// their own share, where the table has no date a period could be read on. Stateless; safe on
// any thread.
#pragma once

#include <string_view>

#include "answer/reader_road.h"

namespace ks::answer::internal {

// True when neither the reading nor the table has a date a period or a grain could be read on.
bool KeptWithoutDate(const Road& road, const VTable& table);

// Reads the grain said (road.grain) as a grouping by `parts`, the table's column of quarters or
// months beside its year, and clears it.
void GroupByPartsOfYear(Road& road, const VColumn& parts);

// Once the year is read, over a grouping by the parts of the year column `year`: unless one year
// is kept or the figure is an average, the parts of every year would be added together, which
// no part's figure is; the reading is then left unplaced, the hint naming the `parts`
// ("quarters", "months").
void SettlePartsOfEveryYear(Road& road, std::string_view year, std::string_view parts);

}  // namespace ks::answer::internal
