// File: answer/reader_degree_bounds.h
//
// A bound said in degrees with no figure named: "hours below 4 degrees", "days above 25
// degrees celsius". Degrees are said of a temperature, so the bound is on the table's one
// temperature column; beside a column of angles (a wind direction, a bearing, a latitude)
// degrees may be either, and the words are left unread. Internal to the answer area.
#pragma once

#include "answer/reader_road.h"

namespace ks::answer::internal {

// Reads "below|above|over|under|less than|more than|at least|at most <n> degrees [scale]" as a
// bound on the one visible number column headed as a temperature. A scale said (celsius,
// fahrenheit) must be the one the header says; a header that says none takes plain degrees
// only, the scale of its cells being unknown.
void ReadDegreesBound(Road& road, const VTable* table);

}  // namespace ks::answer::internal
