// File: answer/reader_next_by_time.h
//
// The row after or before a named one, where the table orders its rows in time: "what was the
// album after Pixiedust", "which treaty came before X" over a list with one row to each year or
// date. A file may list its rows from the latest down, or in an order of its own, so the
// neighbour in time is read on the time column rather than taken from the file. Each pass writes
// only the road it is given.
#pragma once

#include "answer/reader_road.h"

namespace ks::answer::internal {

// Reads the row right after (or before) the one a value names, already read as its neighbour in
// the file (Choices::row_place), as the row of the earliest year or date past the named row's
// own (the latest before it), by the table's one time column, where each row stands for one
// time. Left to the file's order where the question speaks of the list itself ("listed after",
// "the next one on the list", "below X") or of a finish ("finished after X", "ranked before
// X"), where the time column is what is asked or names the row, where other conditions bound
// it, or where the named or shown column was looked up for this question alone. A named row
// past the last time finds no row.
void ReadNeighbourInOrder(Road& road, const VTable* table);

// Lets go of a day said right after the value that names the row beside which another is asked
// ("before X on August 8, 2007"), where that value stands on one row: the day is the named row's
// own and bounds nothing else. Called by ReadNeighbourInOrder before it reads the neighbour in
// time (reader_neighbour_day.cc).
void LetGoOfDayOfNamedRow(Road& road, const VTable& table);

}  // namespace ks::answer::internal
