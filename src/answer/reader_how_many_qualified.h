// File: answer/reader_how_many_qualified.h
//
// "How many <qualifier> <column>" where another step read the qualifier as a condition
// ("how many priced machine types"). Internal to the answer area; pure functions over the road.
#pragma once

#include "answer/reader_road.h"
#include "answer/vocab.h"

namespace ks::answer::internal {

// Counts the different values of the one text column grouped, in place of grouping by it,
// when "how many" stands before it with only read words between (at least one), and the
// reading counts rows with nothing ranked.
void CountColumnAfterQualifiedHowMany(Road& road, const VTable* table);

}  // namespace ks::answer::internal
