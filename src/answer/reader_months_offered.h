// File: answer/reader_months_offered.h
//
// Two months offered as the answer over a table with one date ("were there more games in
// November or December?", "which month had more games, October or November?"): the rows of
// each month, in any year, are counted and the one with more named. Internal to the
// answer area; each pass writes only the road it is given.
#pragma once

#include "answer/reader_road.h"
#include "answer/vocab.h"

namespace ks::answer::internal {

// Reads "M1 or M2" said with "more" (or "most") as the rows of the table's one date counted by
// month of the year, kept to the two months, the top one named. "Fewer" is left unread: the
// fewer may have no rows, and no group to name. Only where the rows are what is counted (a plural
// naming them, or the count read already), the months are free full names with no day or year
// beside them, and nothing else groups, ranks or bounds the rows in time; anything less certain is
// left as read.
void ReadMonthsOfferedOnDate(Road& road, const VTable* table);

}  // namespace ks::answer::internal
