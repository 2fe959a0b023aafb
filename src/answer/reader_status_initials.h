// "how many candidates are incumbents" over Incumbent_Challenger_Status of I, C and O: a word of
// a one-letter code column's name whose initial is one of its codes, and no other word's, keeps
// the rows of that code.
#pragma once

#include <vector>

#include "answer/reader_road.h"

namespace ks::answer::internal {

void ReadStatusInitials(Road& road, const VTable* table);

// The same for a word the terms read as the column itself ("receipts of challengers" over
// Incumbent_Challenger_Status): the hit is dropped and the code kept instead.
void ReadStatusWordsOfColumns(Road& road, const VTable* table, std::vector<Hit>& column_hits);

}  // namespace ks::answer::internal
