// File: answer/reader_other_rows.h
//
// Questions that name one row and ask for the others meeting the same conditions: "Alpha and
// what other team scored 15 points?", "which two firms other than Alpha had under 50 staff?",
// "the two who played centre are Kim Lee and who?". The others are of the kind of the value
// named, so its column is the one listed, whatever noun the question calls them by. Internal to
// the answer area.
#pragma once

#include "answer/reader_road.h"
#include "answer/vocab.h"

namespace ks::answer::internal {

// Lists the column of the one value left out of the rows ("other than X", "besides X", "X and
// what other ...") when the noun the question asks by names no column and nothing else is
// asked: the noun is then taken as the kind of that value. A question ending "X and who?" keeps
// X out of the rows the same way, and a count said at its opening ("the two who ...", "two
// runners ...") counts X too, so one fewer row is claimed. Left as it was when no other
// condition picks rows, the value left out is not one text value, or anything beyond the rows
// is asked.
void ReadOtherRowsOfNamedValue(Road& road, const VTable* table);

// True when a verb of being or a preposition stands between the negating or leaving-out word
// at `word_at` and the value at `value_at`, right after a value already read ("other than Ann
// Vale was from Leeds", "other than Ann Vale from Leeds"): the word is said of that value, and
// the verb opens what is said of the rows, so the later value is kept, not left out. A verb
// after no value read, or none, keeps the word said of the later value ("was not from Leeds",
// "besides Alpha and Delta", "not counting players from Leeds").
bool NegationSaidOfValueBefore(const Road& road, size_t word_at, size_t value_at);

}  // namespace ks::answer::internal
