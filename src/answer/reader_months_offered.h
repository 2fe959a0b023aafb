// File: answer/reader_months_offered.h
//
// Two months offered as the answer over a table with one date ("were there more games in
// November or December?", "were sales higher in March or April?"): the rows of each month, in
// any year, are counted (or their figure totalled) and the month with more named. Internal to
// the answer area; each pass writes only the road it is given.
#pragma once

#include "answer/reader_road.h"
#include "answer/vocab.h"

namespace ks::answer::internal {

// Reads "M1 or M2" said with "more" (or, of a figure, "higher") as the rows of the table's one
// date counted by month of the year, or a figure of theirs that builds up over rows totalled,
// kept to the two months, the top one named. Only where the rows are what is counted (a plural
// naming them, or the count read already) or the figure is such a total, the months are free
// full names with no day or year beside them, and nothing else groups, ranks or bounds the rows
// in time. "Fewer" is left unread: the fewer may have no rows, and no group to name.
void ReadMonthsOfferedOnDate(Road& road, const VTable* table);

// True when a plural naming the table's rows stands right after byte `at` ("more orders"):
// what is said before it is said of the rows, counted.
bool RowsNamedRightAfter(const Road& road, size_t at);

}  // namespace ks::answer::internal
