// File: answer/reader_won.h
//
// Questions about who won, read over a table that says it: who won next or before in time ("who
// won the year after X"), which of two winners won more ("did A win more races than B"), and the
// verb of "which team won the most races" once the ranking is read. Each pass writes only the
// road it is given.
#pragma once

#include "answer/reader_road.h"

namespace ks::answer::internal {

// True when a visible column other than `except` may hold how a contest came out for the row's
// side ("Result", "Score", "Loser", "Runner-up", "W/L", a numbered "Place"): "won" may then speak
// of that, and a name in `except` need not be a winner.
bool HoldsOutcomes(const VTable& table, const VColumn& except);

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

// Reads "did A win more or less races than B" and "who won more races, A or B" over the table's
// winner column as the rows of each of the two counted, for the readings of two named rows to set
// against each other: each row is one win of its winner. Only where the two values were read on the
// winner column and nothing is measured yet.
void ReadWinsOfTwoCounted(Road& road, const VTable* table);

// "which team won the most races" over Team beside a Winner column, read as the rows of each team
// counted and the top one kept: each row is a win of the winner's team, so the verb says no more.
// Takes the verb.
void TakeVerbOfMostWon(Road& road, const VTable* table);

// "who won in 1990" and "how many times did X win" over a list of one winner a year with no
// column named for the winner ("Year, Player, College"): the column asked, or the one X was
// read on, names who won, and the verb says no more. Only where no column holds outcomes (a
// result, a score, a loser, a place), each row stands for one year, the verb is said once and
// nothing negates it. Takes the verb.
void TakeVerbOfHonoursList(Road& road, const VTable* table);

// "how many times has X won", "did X win in 1990", "when did X win" where X stands in the winner
// column and in another ("Runners-up"): X said as the one who won is the winner column's value.
// Only where X is the one value left unplaced, right before the verb or between an auxiliary
// and it, and nothing says a loss or negates the verb. With the winner so kept, the contest said
// after the verb ("won the cup") names the rows and is taken.
void PlaceWinnerOfVerb(Road& road, const VTable* table);

// "how many times has X won Class AAAA", "how many times did X win gold" over a column named
// right after the verb that names who won each edition (the winner column, or one thing won of
// a table of honours with a row to each edition): each row is one win, so the verb says no more
// than the value kept on that column does. Only where the rows are counted, the verb is said
// once and not negated, and X is said before it. Takes the verb and the words joining it to the
// column (reader_won_columns.cc).
void TakeVerbOfNamedWinners(Road& road, const VTable* table);

// "which school has won the most in the Class AAAAA category", "who won the most gold medals"
// over such a column, read grouped by it and ranked to its top value: the rows of each value are
// counted, each one a win. Only where the noun asked is read already and nothing sets the
// column's values apart (reader_won_columns.cc).
void ReadMostWonOfNamedWinners(Road& road, const VTable* table);

// "who won their gold medal on July 7", "how many silver medals did X win" over a list of
// medallists, a column of medals ("Gold", "Silver", "Bronze") beside who won each: with the rows
// kept to the medal said, the verb says no more than that each row is one medal won, as "had"
// would. Only where the verb is said once and not negated (reader_won_columns.cc).
void TakeVerbOfMedalWon(Road& road, const VTable* table);

}  // namespace ks::answer::internal
