// "how many chicks are there" over a number column named Chick: the column names one thing a row
// by a number (a chick, a diet, a plot), so the things are its different values, never its sum.
#pragma once

#include "answer/reader_road.h"

namespace ks::answer::internal {

// Turns the sum of a whole-number column into the count of its different values where the
// question opens by counting the plural of the column's one-word singular name.
void CountThingsNumberedByColumn(Road& road, const VTable* table);

}  // namespace ks::answer::internal
