// File: answer/reader_figure_of_each.h
//
// "The girth of each tree", "the points for every team": a figure asked of each thing, one
// figure a thing. A reading that answers with one figure over all the rows, or that adds up the
// column the things are numbered by, answers another question.
#pragma once

#include "answer/reader_road.h"

namespace ks::answer::internal {

// True when the question asks a figure "of each" or "for every" thing and the reading gives one
// figure for all the rows (no grouping), or makes the column that names the things a figure
// ("the girth of each tree" read as the trees' numbers added up by girth). An average said
// ("the average score of each game") asks for one figure over the things, and is left alone.
bool FigureOfEachReadAsOne(const Road& road, const VTable* table);

}  // namespace ks::answer::internal
