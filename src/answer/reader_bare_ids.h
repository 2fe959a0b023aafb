// Rows known only by a bare number: a table whose one identifier is a column headed "id" or
// "code" of whole numbers, one to a row, beside no text column that names each row (a county
// file of FIPS codes and rates). A question names such a row by what the rows are and its
// number ("the rate for county 1001") and asks which row ("which county has the highest rate");
// the noun names no column, so the words would otherwise stay unread. Each reads only where
// nothing else took the words.
#pragma once

#include "answer/reader_road.h"

namespace ks::answer::internal {

// "the unemployment rate for county 1001": a free noun right before a free whole number within
// the identifier's span keeps the row of that identifier.
void ReadNounBeforeBareId(Road& road, const VTable* table);

// "which county has the highest rate": a free noun after an opening "which" or "what", over a
// reading of one figure at its extreme, ranks the identifiers by the figure and names the top.
void ReadWhichNounOfBareIds(Road& road, const VTable* table);

// "which county id has the highest rate": a free noun right before the identifier's header,
// where that header is "id" or "code" alone and the reading took it, says what the rows are.
void TakeNounBeforeBareIdName(Road& road, const VTable* table);

}  // namespace ks::answer::internal
