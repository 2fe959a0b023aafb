// File: answer/reader_selling_verbs.h
//
// The plain verb of selling said of a figure that counts what was sold ("did East or West sell
// more units?", "which store sells the most units"): the figure read says all the verb does.
// Internal to the answer area; the pass writes only the road it is given.
#pragma once

#include "answer/reader_road.h"
#include "answer/vocab.h"

namespace ks::answer::internal {

// Takes "sell" or "sells" said right before the words that rank or set apart the one figure
// read ("more", "the most", "fewer") and that figure's own words, where the figure is a total
// that builds up over rows (units, revenue, sales). Left unread before any other figure, or
// where the verb is said apart from it.
void TakeVerbOfFigureSold(Road& road, const VTable* table);

}  // namespace ks::answer::internal
