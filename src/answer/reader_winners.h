// File: answer/reader_winners.h
//
// A column that names who won each row's contest ("Winner", "Champions", "Winning driver",
// "Derby winner", the "Gold" of a list of medallists): "who won in 2007" and "which driver won
// the race" ask for that column, as "who was the winner" does. Each pass writes only the road
// it is given.
#pragma once

#include "answer/reader_road.h"

namespace ks::answer::internal {

// The one visible text column of `table` headed for who won; null when none or several are (a
// men's and a ladies' winner).
const VColumn* WinnerColumn(const VTable& table);

// Reads "who won in 2007", "who has won the Open" and "which driver won the race" as the list
// of the winner column over the rows the plain conditions keep. Left unread where the verb is
// said more than once, negated, or beside words that rank or order the rows ("the most",
// "after"), where the noun asked names another column, or where anything else was read.
void ReadWhoWon(Road& road, const VTable* table);

// Reads "who has won the most titles" and "which driver won the most races" as the rows of each
// winner counted, the top one kept: each row is one win. Only with conditions on the rows ("since
// 1980"), nothing else measured and the noun after "the most" one of contests won ("who won the
// most" alone says not what).
void ReadWhoWonMostOften(Road& road, const VTable* table);

// "which team won in 2007" over Team beside a winner column: each row is a win, so the verb
// says no more than the lookup of the winning row's team does. Takes the verb.
void TakeVerbOfWinningRow(Road& road, const VTable* table);

}  // namespace ks::answer::internal
