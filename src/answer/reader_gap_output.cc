/*
 * Marks the reading's choices as a gap, replacing any output set before.
 */
#include "answer/reader_gap_output.h"

namespace ks::answer::internal {

void ShowAsGap(Choices& choices, GapAsked asked) {
  if (asked != GapAsked::kDifference) {
    // Any value here but kFewer, even kNone, ranks descending.
    choices.top = Top{.n = 1, .asc = asked == GapAsked::kFewer, .from = "user"};
  }
  choices.output = "difference";
  choices.output_from = "user";
}

}  // namespace ks::answer::internal
