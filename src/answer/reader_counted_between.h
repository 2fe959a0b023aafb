// File: answer/reader_counted_between.h
//
// "How many years were there between Tony Lazzeri and Jim Tabor": a count asked between two
// named things asks what lies between them, or how far apart they are, never how many rows
// name either one.
#pragma once

#include "answer/reader_road.h"

namespace ks::answer::internal {

// True when the reading counts the rows (or the different values on them) kept to two values
// of one column that the question names after "between" ("between A and B"): it answers how many
// rows hold A or B, which is not what the question asks.
bool CountsTheTwoBetween(const Road& road);

}  // namespace ks::answer::internal
