// "How many more", "how many fewer" and "how much more/less" ask for a gap. "More", "fewer",
// "less" and "than" are words no reading is obliged to take, so a reading that set nothing
// against anything would still look whole ("how many more races did Bowe win" over a list of
// races counts his races; "how much more gold did Kenya win" shows Kenya's gold): it answers
// another question, and is left unsure.
#include "answer/reader_gap_unread.h"

#include <re2/re2.h>

namespace ks::answer::internal {

bool GapAskedUnread(const Road& road) {
  static const RE2 kGapAsked(R"(\bhow\s+(?:many|much)\s+(?:more|fewer|less)\b)");
  if (!RE2::PartialMatch(road.lowered, kGapAsked)) return false;
  const Parsed& out = road.out;
  return out.choices.output != "difference" && !out.choices.compare && !out.wants_change;
}

}  // namespace ks::answer::internal
