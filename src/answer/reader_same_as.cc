// "Who had the same nationality as Maja", "the number in 1980 is the same as what other year":
// such a question asks for the other rows that share a cell with the one it names. A reading
// that did not set the rows against that row answers with the named row's own cell, which looks
// right and is not.
#include <re2/re2.h>

#include "answer/reader_road.h"

namespace ks::answer::internal {

bool SaysSameAs(const Road& road) {
  static const RE2 kSameAs(R"(\bsame\b.*\bas\b)");
  return RE2::PartialMatch(road.lowered, kSameAs);
}

bool SameAsLeftUnread(const Road& road) { return !road.set_against_named_row && SaysSameAs(road); }

}  // namespace ks::answer::internal
