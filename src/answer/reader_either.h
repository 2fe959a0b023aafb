// File: answer/reader_either.h
//
// Either-or questions about one named row ("was X released in 2002 or 2003?"), read as the
// column of the two options shown for that row. Internal to the answer area; pure functions.
#pragma once

#include "answer/reader_road.h"
#include "answer/vocab.h"

namespace ks::answer::internal {

// Reads "was|is|did X ... A or B" as the column holding A and B shown for the one row X names,
// kept to the rows whose cell is A or B: a year read as a filter ("released in 2002") takes the
// year said after "or", and two values of one column written "A or B" are already both kept.
// Only when X is a whole cell of a column holding one row per value and of no other column,
// and no word compares ("more", "before"): anything less certain is left as read.
void ReadEitherValue(Road& road, const VTable* table);

// Reads "did A win more or less Y than B", "is A above or below B", "did A finish before or
// after B" as the figures of the two rows A and B pick set against each other, answered with one
// of the two options (the outputs of EitherWords), under the same certainty as ReadWhichOfTwo.
// "Before or after" asks only about a place, and "more or less" never about one.
void ReadEitherOfTwo(Road& road, const VTable* table, const std::vector<Hit>& accepted);

// Reads "was A launched before or after B" as the two rows A and B pick set against each other
// by the table's one year or date, the earlier on top, answered "before" when A came first.
void ReadEitherOfTwoInTime(Road& road, const VTable* table, const std::vector<Hit>& accepted);

}  // namespace ks::answer::internal
