// File: answer/reader_when_plain.h
//
// "When was the game against Latvia", "in what year was Music of Trees written", "when was the
// only tier 3 season": a question about rows picked by their values that names no column of
// times asks for the table's own time column, headed only by a word of time (Year, Date,
// Season).
// Internal to the answer area.
#pragma once

#include "answer/reader_road.h"

namespace ks::answer::internal {

// True when the column grouped by is kept to one value the question said ("when did Manina win
// gold" grouped by Gold and kept to Manina): the grouping only restates the condition.
bool GroupingKeptToOneValue(const Choices& choices, const Grouping& grouping);

// The table's one visible column headed by a bare word of time (Year, Date, Season) that holds
// times, seasons ("2003/04") or days of no year, when no other column of the table holds years
// or dates; null otherwise.
const VColumn* PlainTimeColumn(const VTable& table);

// Takes the verb that says only that the thing asked was held then, where it closes the question
// ("was held", "when was the 1998 final held").
void TakeVerbOfBeingHeld(Road& road);

// Hands the table's plainly named time column to the look-up as the column asked when the
// question opens with "when" (or "what year", or closes with "in what year") and the reading
// so far only picks rows. Nothing is read when another column of years or dates could be the
// time meant ("First elected" beside "Year"), when two columns are headed by a word of time,
// or when "what year" is asked of full dates.
void LetWhenAskForPlainTime(Road& road, const VTable* table);

// Where the look-up left that column unshown over rows kept by text values that may be several,
// shows it, answered only where they hold one time. Then takes the "when" or "what year" of a
// look-up showing it (a column of seasons, days of no year, or a year asked at the question's
// end, which no other reading takes), with the words that only say the thing happened ("was
// held", "took place", "were composed"). The one time is required unless a condition names one
// row or the verb is plural ("when were the losses").
void TakeWhenOfPlainTimeShown(Road& road, const VTable* table);

}  // namespace ks::answer::internal
