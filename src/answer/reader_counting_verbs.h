// File: answer/reader_counting_verbs.h
//
// Verbs of counting people said of what a table of combinations counts: "how many residents
// were surveyed in total", "how many people were interviewed". Each row already says how many
// were counted, so the verb adds nothing to the sum of its count column. Internal to the answer
// area; plain functions over the reading in progress.
#pragma once

#include "answer/reader_road.h"

namespace ks::answer::internal {

// Takes a passive verb of counting people ("were surveyed", "had been polled") right after the
// noun counted, where the reading adds up one count column of a table of combinations and every
// word of the noun was read. Said with "not", or after words left unread, it stays.
void TakeCountingVerbOfCombinations(Road& road, const VTable* table);

}  // namespace ks::answer::internal
