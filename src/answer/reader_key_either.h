// File: answer/reader_key_either.h
//
// "Did A write more or less titles than B": over a column that holds a different thing on every
// row (a key), the things of each of two named values are counted and the two counts set
// against each other, answered with one of the two words.
#pragma once

#include <vector>

#include "answer/reader_road.h"
#include "answer/words.h"

namespace ks::answer::internal {

// Reads "did A write more or less Y than B", Y the rows' key grouped by where the two values
// were read, as each value's count of different Y set against the other's (ReadEitherOfTwo).
// Only where nothing is measured yet, one condition holds the two values, and the key is filled
// on every row.
void ReadEitherOfKeyCounts(Road& road, const VTable* table, const std::vector<Hit>& accepted);

}  // namespace ks::answer::internal
