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

// Joins "district 1 or district 4", the column's word said before each number, into one
// condition on the two numbers of that column, in the order said: the second was read as a
// condition of its own and the first left over. Only where one condition of the column named by
// that word holds the second number, and the first is free; years are left to the readings of
// years. "Volume 8 or 10", the word said once, joins the bare second number where the column
// holds it as a cell of its text.
void JoinNumbersSaidWithOr(Road& road, const VTable* table);

// Reads "did A win more or less Y than B", "is A above or below B", "did A finish before or
// after B" as the figures of the two rows A and B pick set against each other, answered with one
// of the two options (the outputs of EitherWords), under the same certainty as ReadWhichOfTwo.
// "Before or after" asks only about a place, and "more or less" never about one.
void ReadEitherOfTwo(Road& road, const VTable* table, const std::vector<Hit>& accepted);

// Reads "was A launched before or after B" as the two rows A and B pick set against each other
// by the table's one year or date, the earlier on top, answered "before" when A came first.
void ReadEitherOfTwoInTime(Road& road, const VTable* table, const std::vector<Hit>& accepted);

// Reads "is the enrollment at A above or below 5000", "was the attendance in 2011 more or less
// than 700", "are there more or less than 39 rows" as the one figure set against the number
// (Choices::against), answered with one of the two words said: only when the figure is the
// same whatever rows the conditions keep (their count, a total that builds up over rows), or
// the one cell of the one row they name. A condition read on the number itself goes.
void ReadFigureAgainstNumber(Road& road, const VTable* table);

// True when the measure is a plain sum of a figure that adds up and the question itself asks
// for a total ("the total cash", "in total", "combined"): each of two values' figure is then the
// sum of its rows, however many, even of a figure that does not build up over rows. Not for
// periods, whose rows of a level are moments of one thing.
bool TotalAsked(const Road& road, const Measure& measure, const VTable& table);

}  // namespace ks::answer::internal
