// File: answer/reader_least.h
//
// The words of an extreme that say how much, not what: "the least number of points" ranks by
// the points, and its "number" names no column of numbers (a "No." column of shirt numbers).
// Internal to the answer area.
#pragma once

#include "answer/reader_road.h"
#include "answer/words.h"

namespace ks::answer::internal {

// True when `hit` is the word "number" (or "amount") of "the most|least|fewest|highest|lowest
// number of <figure>" and names a column of its own ("No.", "Number"): the words say how much
// of the figure after them, never a grouping by that column (reader_least.cc).
bool QuantityWordOfExtreme(const Road& road, const Hit& hit);

}  // namespace ks::answer::internal
