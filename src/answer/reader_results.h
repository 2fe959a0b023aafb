// File: answer/reader_results.h
//
// Checks of a finished reading over a table of games with a column of results ("W 3–1", "Lost").
// Each writes only the road it is given.
#pragma once

#include "answer/reader_road.h"

namespace ks::answer::internal {

// A figure read of a column named for an outcome beside the results whose cells count no
// games is never answered as it stands. A running tally ("Wins" 1, 1, 2, 3, 3: the wins so far,
// row after row) added up ("how many wins did they have", "wins against City"), or a column of
// names ("Win" naming each game's winning pitcher) counted where the question says "wins", counts
// the rows whose result is that outcome instead. Returns true, the reading then unsure, where no
// such count can be written: another figure read beside it, another aggregate of it, a grouping
// by it, no cell of the outcome in the results, or the rows kept to another outcome.
bool OutcomeCountedOfNoCount(Road& road, const VTable* table);

}  // namespace ks::answer::internal
