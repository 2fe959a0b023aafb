// File: answer/reader_tally.h
//
// What the readers of tallies share about a figure read from the question.
#pragma once

#include "answer/choices.h"

namespace ks::answer::internal {

// True when the measure is one column's own figure: no share of another, no sum of several
// columns, no gap between two, no figure of a cell of two numbers.
bool PlainFigure(const Measure& measure);

}  // namespace ks::answer::internal
