// File: answer/reader_superlative_harmed.h
//
// "Who was the oldest person killed", "the youngest victim to die": over a list of the dead, a
// row per death with the day each died, the people killed are the rows themselves, so the words
// saying so ask nothing more of the ranking by age. Internal to the answer area; pure functions
// of the reading.
#pragma once

#include "answer/reader_road.h"

namespace ks::answer::internal {

// Takes the free words "person killed" (a noun of people, then "killed", "murdered", "slain",
// "who died", "to die") right after "oldest" or "youngest" where the reading ranks the rows to
// the top one by an age or a birth and the table keeps the date of each death. Leaves the
// reading as it was otherwise: over another table the words may keep only some rows.
void TakePersonHarmedAfterAgeWord(Road& road, const VTable* table);

}  // namespace ks::answer::internal
