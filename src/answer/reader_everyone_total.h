#pragma once

#include "answer/reader_road.h"

namespace ks::answer::internal {

// Takes "everyone" (or "everybody") said of a total or an average over every row: "what is the
// total amount of runs everyone has all together" adds up the runs of all the rows, as read.
// Only where the reading keeps every row (no condition, no grouping, no ranking), so that
// "everyone from Italy" or "everyone on each team" is left for another reading.
void TakeEveryoneOfTotal(Road& road);

}  // namespace ks::answer::internal
