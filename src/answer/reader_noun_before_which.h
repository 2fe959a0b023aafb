#pragma once

#include "answer/reader_road.h"

namespace ks::answer::internal {

// Takes the rows' noun said before "from which" or "of which" at the opening ("the contestant
// from which state had the highest average"): the ranking of the column after "which" by each
// row's own figure already names the group of the row that leads (reader_noun_before_which.cc).
void TakeRowNounBeforeWhich(Road& road, const VTable* table);

}  // namespace ks::answer::internal
