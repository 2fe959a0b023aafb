// File: answer/reader_list_standing.h
//
// Words that set one named row above or below another in a list of standings: "is A above B",
// "was A ahead of or behind B", "who is higher on the chart, A or B". On a table whose one number
// column counts places from the top, they ask about that place even when no column is named
// ("is Lincoln above Toole on the chart"). Used by the reading of two named rows
// (reader_pair.cc). Internal to the answer area; pure functions over the road.
#pragma once

#include <cstddef>
#include <optional>
#include <utility>

#include "answer/reader_road.h"

namespace ks::answer::internal {

// True when the question sets one row against another by standing alone: a free "above",
// "below", "ahead of" or "behind", or "higher" or "lower" said of a list ("higher on the chart",
// "lower in the standings"). A word of quantity ("more", "bigger") is no standing.
bool SaysStanding(const Road& road);

// Takes the free words that only say where the standing is read ("on the chart", "in the
// list", "in the rankings").
void TakeListOfStanding(Road& road);

}  // namespace ks::answer::internal
