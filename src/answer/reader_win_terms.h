// File: answer/reader_win_terms.h
//
// The words around a count of wins: the games said before a verb of winning over the one column
// that counts wins (see WinCountTerms in reader_road.h), and a verb of getting after the wins.
// Each pass writes only the road it is given.
#pragma once

#include "answer/reader_road.h"

namespace ks::answer::internal {

// "how many games did the team win in 1990" over W, "how many races has she won" over Wins: the
// games, matches, races or bouts said before the verb are what the column of wins counts, once
// that column is the one figure read. Takes the noun.
void TakeGamesBeforeWinVerb(Road& road, const VTable* table);

// The one number column of the table that counts wins ("W" beside losses, "Won", "Wins"); null
// when none or several do.
const VColumn* WinCountColumn(const VTable& table);

// The one number column of the table that counts losses ("L" beside wins, "Lost", "Defeats"),
// or draws and ties ("D" or "T" beside wins, "Drawn", "Ties"); null when none or several do.
const VColumn* LossCountColumn(const VTable& table);
const VColumn* DrawCountColumn(const VTable& table);

// True when the column's heading speaks of a share or a rate ("Win %", "Win pct"): a share of
// wins is no count of them and marks no single game.
bool HeadsShareOrRate(const VColumn& column);

// "the number of wins obtained", "how many wins were recorded": once the reading counts wins
// (the column of wins added up, or rows kept to those won), a verb of getting right after the
// wins says no more. Takes the verb.
void TakeGettingVerbAfterWins(Road& road, const VTable* table);

// "which club has the most wins" beside Last win (the year of a club's latest win): the plural
// counts wins, never the time of one. A figure so read is moved to the table's one column of
// wins, or left not understood where it has none.
void ReadWinsNotTimeOfWin(Road& road, const VTable* table);

}  // namespace ks::answer::internal
