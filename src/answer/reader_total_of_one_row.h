#pragma once

#include "answer/reader_road.h"

namespace ks::answer::internal {

// Reads "the total weight of the M1899 Constable Carbine", where the condition keeps one row
// and the figure is shown as its cell ("3.614 kg / 8.03 lb"), as that cell: the total of one
// row's figure is the figure itself (reader_total_of_one_row.cc).
void ReadTotalOfOneRowsCell(Road& road, const VTable* table);

}  // namespace ks::answer::internal
