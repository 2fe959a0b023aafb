// File: answer/reader_gap_output.h
//
// How every reading of a gap between two figures is shown once its figures are read, whatever
// they are (two rows, two columns, two years, two periods). Only the reader's passes call it, on
// one reading at a time.
#pragma once

#include "answer/reader_road.h"

namespace ks::answer::internal {

// Shows the reading as the gap between its two figures (output "difference", from the user).
// A gap asked either way ("the difference between A and B") leaves `choices.top` as it is;
// "how many more" sets a top of one for the first named less the second, and "how many fewer"
// its bottom, for the second less the first.
void ShowAsGap(Choices& choices, GapAsked asked);

}  // namespace ks::answer::internal
