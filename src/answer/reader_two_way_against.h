// File: answer/reader_two_way_against.h
//
// The number of the rows set against a number said with their noun: "are there more or less
// than 39 drivers listed", answered with one of the two words. Internal to the answer area;
// only the reader's passes call it, on one reading at a time.
#pragma once

#include "answer/reader_road.h"
#include "answer/vocab.h"

namespace ks::answer::internal {

// Reads "are|were there more or less than N <rows' noun>" as the rows counted and set against
// N (ReadFigureAgainstNumber), where the noun names the rows: a column of names holding one row
// per value ("drivers" of Driver), or a free noun of the only table's rows. A bound read on N
// from the same words ("less than 39" over the table's one figure) goes first, whatever comes
// next: left unread, the words decline. Runs after ReadFigureAgainstNumber; the count is taken
// only where it is then set against N.
void ReadRowsCountedAgainstNumber(Road& road, const VTable* table);

}  // namespace ks::answer::internal
