// "Which party has more seats than Dale?" over seats kept as text: when no reading set the rows
// against the named row, what is left keeps that one row and shows its own cell, which looks
// like an answer and is not. "More" and "than" are words a reading may pass over, so a "than"
// still free at the end says a comparison went unread. "Other than" and "rather than" compare
// nothing.
#include <re2/re2.h>

#include "answer/reader_road.h"

namespace ks::answer::internal {

bool ThanLeftUnread(const Road& road) {
  static const RE2 kThan(R"(\b(than)\b)");
  static const RE2 kSetAside(R"(\b(?:other|rather)\s+$)");
  re2::StringPiece rest(road.lowered), than;
  while (RE2::FindAndConsume(&rest, kThan, &than)) {
    const size_t start = road.OffsetOf(than);
    if (!road.Free(start, start + than.size())) continue;
    if (RE2::PartialMatch(re2::StringPiece(road.lowered.data(), start), kSetAside)) continue;
    return true;
  }
  return false;
}

}  // namespace ks::answer::internal
