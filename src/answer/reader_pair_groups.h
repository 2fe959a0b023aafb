// File: answer/reader_pair_groups.h
//
// The group said after "which" in a question that sets two of its values against each other
// ("which city has more SWIFT codes, Berlin or Hamburg"). Internal to the answer area; pure
// functions over the road.
#pragma once

#include "answer/reader_road.h"
#include "answer/vocab.h"

namespace ks::answer::internal {

// Drops the grouping by the column of the two options when the reading also groups by a key
// column (one value a row) that "more" or "fewer" counts, and keeps only the two options: the
// key's values are then counted for each option (CountKeyColumnNamed), never grouped by.
void DropGroupOfTwoOptions(Road& road, const VTable* table);

}  // namespace ks::answer::internal
