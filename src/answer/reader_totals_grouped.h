// File: answer/reader_totals_grouped.h
//
// A figure said with a word that adds it up, read as a grouping instead. Internal to the reader.
#pragma once

#include "answer/reader_road.h"

namespace ks::answer::internal {

// True when the reading groups by a number column said right after a word that adds it up or
// averages it ("total disease and total wounds" grouping by wounds): the figure was asked, and
// its values are no groups; such a reading answers another question.
bool GroupsFigureSaidAddedUp(const Road& road, const VTable* table);

}  // namespace ks::answer::internal
