// File: answer/road_asked.h
//
// Several passes read a question anew only while the reading so far asks for nothing worked
// out: no figure, no column, no ranking, no period compared. They share that one test here and
// add what they need of their own (a sort, a count, a number of filters).
#pragma once

#include "answer/reader_road.h"

namespace ks::answer::internal {

// True when `road` has read at most conditions: no shortcut, figure, grouping, column, chart,
// comparison, top, row place, share, rank, change or trend.
bool AsksForNothingYet(const Road& road);

}  // namespace ks::answer::internal
