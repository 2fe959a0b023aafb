// File: answer/reader_won.h
//
// Questions about who won, read over a table that says it: who won next or before in time ("who
// won the year after X"). Each pass writes only the road it is given.
#pragma once

#include "answer/reader_road.h"

namespace ks::answer::internal {

// Reads "who won the year after X", "who won after X", "who was the winner the year before X"
// and "which team won the final after X won in 1985" as the winner of the earliest year (or
// date) after X's (the latest before it), by the table's one time column, never by the file's
// order: the row X names is read already as a neighbour in the file (Choices::row_place). The
// answer is X's column, which must be the table's winner column where it has one; over a table
// with no winner column, X's column names who won only where no column holds outcomes (a
// result, a score, a loser). Only where each row stands for one time: two winners of one year
// would leave the next unsure. Where the table has no time column to order by, the question is
// marked as one no reading answers. With no row named, a year said as the bound ("who won the
// year after 1985") or stated with its winner before the question ("Saipa won in 1994. Who won
// the next year?") bounds the winner column's years the same way.
void ReadWinnerNextInTime(Road& road, const VTable* table);

}  // namespace ks::answer::internal
