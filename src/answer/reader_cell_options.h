// File: answer/reader_cell_options.h
//
// Two cells of one column offered as the options of a choice where one of them is a word the
// reader otherwise reads another way: "did strikes by day or by night cost more", over a
// column Time of Day holding "Day" and "Night", offers the cells Day and Night, not a grouping
// by day nor a word passed over. Internal to the answer area; pure functions over the road.
#pragma once

#include <string_view>

#include "answer/reader_road.h"
#include "answer/vocab.h"

namespace ks::answer::internal {

// True when the period word `word` of the grain said at [start, end) of the lowered question
// ("by day") is offered with "or" beside another word ("by day or by night", "night or by
// day"), and both words are whole cells of one text column of a table of the vocabulary: the
// words are then those cells, not a grain.
bool GrainWordOfferedAsCell(const Road& road, std::string_view word, size_t start, size_t end);

// Joins a free word offered with "or" beside the one value a condition keeps ("day or night",
// "by day or by night", "at night or during the day") into that condition, when the word is a
// whole cell of the same column: the condition then keeps both, in the order said, for the
// readings of two values set against each other. Only where that condition is the reading's
// only one on its column and the word is no term the reading took.
void JoinWordOfferedBesideValue(Road& road, const VTable* table);

}  // namespace ks::answer::internal
