// File: answer/reader_figure_said_for_each.h
//
// One figure said beside each of two values set against each other ("was east revenue more
// than west revenue", "east revenue versus west revenue", "was the revenue of east more than the
// revenue of west"): the figure is said twice but is one, of each value in turn. Internal to the
// answer area; a pure function over the road.
#pragma once

#include <vector>

#include "answer/reader_road.h"
#include "answer/vocab.h"

namespace ks::answer::internal {

// Reads the two measures of one figure, each said right beside one of the two values of the
// one condition that keeps two values of one column, as that figure read once, so that the
// readings of two values set against each other take it; a column's name said again that way
// ("the titles of Rovers ... the titles of United"), read as one measure, is no longer left as
// said twice. Only where the figure and the values alternate, in the same order for both ("A
// figure ... B figure", "figure of A ... figure of B"), nothing is grouped, and both measures are
// the same; anything else is left as read.
void JoinFigureSaidForEachValue(Road& road, const VTable* table, const std::vector<Hit>& accepted);

}  // namespace ks::answer::internal
