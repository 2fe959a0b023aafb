#pragma once

#include "answer/reader_road.h"

namespace ks::answer::internal {

// Reads "the average number of titles for each year" over a column of years kept as numbers
// (or any column the rows are grouped by) as one figure: the number of rows divided by the
// number of different values of that column, in place of a count for each one
// (reader_average_count_per_group.cc).
void ReadAverageCountPerGroup(Road& road, const VTable* table);

}  // namespace ks::answer::internal
