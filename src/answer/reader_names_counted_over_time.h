#pragma once

#include "answer/reader_road.h"

namespace ks::answer::internal {

// "What is the total number of competitions from 2002 to 2011" over an athlete's results, read
// as the different names of Competition counted: over rows kept over time whose names repeat
// now and then (two editions of one championship), the different names and the rows give two
// counts, and the question may mean either. Only over a table kept by year numbers without a
// date, for the first column after the years leading it, which says what each row is (the
// country of a city visited belongs to the city, the builder of a numbered locomotive to the
// locomotive, and a customer of dated orders is no order). Notes the column
// (Parsed::rows_named_by) so that the engine answers only where both counts agree; "different",
// "distinct" or "unique" said, a panel of the same things year by year, or a column of people leave
// the reading as it is (reader_names_counted_over_time.cc).
void NoteNamesCountedOverTime(Road& road, const VTable* table);

}  // namespace ks::answer::internal
