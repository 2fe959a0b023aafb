// File: answer/road_asked.h
//
// What the reading so far asks, as passes that read a question anew test it. Several read it
// only while it asks for nothing worked out: no figure, no column, no ranking, no period
// compared; they share that one test here and add what they need of their own (a sort, a
// count, a number of filters). Others ask whether it uses a column already.
#pragma once

#include <string_view>

#include "answer/reader_road.h"

namespace ks::answer::internal {

// True when `road` has read at most conditions: no shortcut, figure, grouping, column, chart,
// comparison, top, row place, share, rank, change or trend.
bool AsksForNothingYet(const Road& road);

// True when the reading measures, groups by, keeps by a condition or shows `column` (its name
// compared case aside).
bool ReadingUsesColumn(const Choices& choices, std::string_view column);

}  // namespace ks::answer::internal
