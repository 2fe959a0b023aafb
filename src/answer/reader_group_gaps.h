// File: answer/reader_group_gaps.h
//
// The two sides of a gap between groups of rows said by their values: "how much higher was the
// average growth at a dose of 2 than at a dose of 0.5" keeps the rows of each number of a
// number column, set against each other by the difference reading (reader_pair.cc). Internal to
// the answer area; pure functions over the road.
#pragma once

#include "answer/reader_road.h"
#include "answer/vocab.h"

namespace ks::answer::internal {

// Reads two numbers each said after the name of one number column ("at a dose of 2 ... at a
// dose of 0.5", "at dose 2 than at dose 1") in a question that sets one against the other with
// "than", as one condition keeping both, in the order said. Not for a year, for the figure the
// question asks of, or where either number is taken already.
void ReadTwoNumbersOfOneColumn(Road& road, const VTable* table);

}  // namespace ks::answer::internal
