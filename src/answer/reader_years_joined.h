#pragma once

#include "answer/reader_road.h"

namespace ks::answer::internal {

// Two whole years joined by "and" after one preposition ("the attendance in 2011 and 2012"),
// where a gap or a total of them is asked: the bare second year is read as a period of its
// own, as "in 2011 and in 2012" would be. Runs over the periods found, before any is chosen
// (reader_years_joined.cc).
void ReadYearJoinedByAnd(Road& road);

// Reads "the total attendance in 2011 and 2012" over a table kept by a year number without a
// date as one figure over the rows of both years: a total the question asks for ("total",
// "combined", "altogether") of a figure that adds up or of the rows counted, or an average the
// question names. A gap or a change between them is left to the readings of gaps.
void ReadTotalOfTwoYears(Road& road, const VTable* table);

}  // namespace ks::answer::internal
