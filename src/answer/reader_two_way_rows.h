// File: answer/reader_two_way_rows.h
//
// Two options set against each other on their rows counted, where the rows' own noun is said
// after the count word ("which club has more players, A or B") over a table that has no word
// for its rows. Internal to the answer area; only the reader's passes call it, on one reading
// at a time.
#pragma once

#include <vector>

#include "answer/reader_road.h"
#include "answer/vocab.h"

namespace ks::answer::internal {

// Reads "which club has more players, A or B" and "are there more players from A or from B" as
// ReadWhichOfTwo reads the rows of A and B counted, when the plural after the one count word
// names the people of a table of people, is a word of the table's name or a plain noun of the
// only table's rows (as after "how many"), and each of A and B may stand on several rows. Runs
// after ReadWhichOfTwo; leaves the reading as it was unless the two are then set against each
// other.
void ReadRowsOfTwoCounted(Road& road, const VTable* table, const std::vector<Hit>& accepted);

// The same for "did A have more players than B" (ReadYesOrNoOfTwo) and "did A have more or fewer
// players than B" (ReadEitherOfTwo). Runs after ReadEitherOfTwo.
void ReadRowsOfTwoSetAgainst(Road& road, const VTable* table, const std::vector<Hit>& accepted);

}  // namespace ks::answer::internal
