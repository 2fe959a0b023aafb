#pragma once

#include "answer/reader_road.h"

namespace ks::answer::internal {

// Counts the rows where the different values of a column named "<what> of <thing>" were
// counted by the thing's noun with that column kept to one value ("the number of conferences
// in Calcutta" over Place of Conference): each row is one thing, and the count of different
// places kept to one place would be 1 (reader_rows_of_column_tail.cc).
void CountRowsOfColumnTail(Road& road, const VTable* table);

}  // namespace ks::answer::internal
