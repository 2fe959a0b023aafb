// File: answer/reader_least.h
//
// The words of an extreme or a bound that say how much, not what: "the least number of points"
// ranks by the points, and its "number" names no column of numbers (a "No." column of shirt
// numbers); "at least 15 seats" keeps the rows past 15, never the one cell "15" of a text column.
// Internal to the answer area.
#pragma once

#include "answer/reader_road.h"
#include "answer/words.h"

namespace ks::answer::internal {

// True when `hit` is the word "number" (or "amount") of "the most|least|fewest|highest|lowest
// number of <figure>" and names a column of its own ("No.", "Number"): the words say how much
// of the figure after them, never a grouping by that column (reader_least.cc).
bool QuantityWordOfExtreme(const Road& road, const Hit& hit);

// True when a number said as a bound ("at least 15 seats", "more than 15", "15 or more") was
// read as one cell of a text column instead (a column of counts with a note among them, "4b"):
// the rows kept would be those equal to it, not those past it (reader_least.cc).
bool BoundReadAsEqualValue(const Road& road);

}  // namespace ks::answer::internal
