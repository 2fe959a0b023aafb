// File: answer/reader_occasion_verbs.h
//
// Verbs of occasions and of what a side gains at them. "How many competitions were held in
// 1984", "how many grand prix were held this season", "the total of races that took place
// between 2001 and 2004": said of the things counted, the verb only says they happened, which a
// row of the table already says. "Who has won 7 titles", "who scored more points than X": said
// of the row's own thing right before its figure, the verb only says how the figure came about.
// "The last season Tim Miller served": over rows of one season each, a row is a season held.
// Each pass writes only the road it is given.
#pragma once

#include "answer/reader_road.h"

namespace ks::answer::internal {

// Takes a verb of taking place ("held", "played", "staged", "run", "took place") said of the
// noun of what the reading counts (the rows, a column whose values are each one occasion, or a
// figure counting occasions) or of the one column it shows, where every word after it was read
// or the question ends there. Left unread after a negation the reading did not take, before a
// bound ("before 2004"), and where a column the reading does not use is named for the verb
// ("Played").
void TakeVerbOfOccasionsCounted(Road& road, const VTable* table);

// Takes a verb of winning, scoring or earning said right before the words of a figure the
// reading keeps, measures or shows ("has won 7 titles", "scored greater points than"), where the
// only other column shown is the one naming each row's own thing: the figure is then that
// thing's. Not for a figure of contests after "won" ("games won" are no games) nor one of the
// other side ("points against").
void TakeVerbOfFigureGained(Road& road, const VTable* table);

// Takes a verb of holding a post ("served", "coached", "reigned") over rows of one season or
// year each: said right after the holder the reading keeps the rows to ("the last season Tim
// Miller served"), or after an opening "who" where the rows of each holder are counted ("who
// served the most years", the top ones asked). Left unread where a column is named for the verb
// ("Years served").
void TakeVerbOfTenure(Road& road, const VTable* table);

}  // namespace ks::answer::internal
