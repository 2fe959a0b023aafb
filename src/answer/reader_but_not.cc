// "A but not B": "which employees are in London but not in Sales" keeps the rows of both
// conditions, the second one negated. "but" right before "not" only joins them; it is taken where
// the reading holds a negated condition, and left over otherwise ("but no other medals").
//
// "but" between two conditions said of different columns joins them as "and" would: "how many
// are in London but work in Sales". It is taken only where the words on both sides of it were
// read, and the reading keeps rows by two or more columns, one value each. Where the second part
// asks ("but who", "but what"), negates ("but no other medals"), compares ("more than A but less
// than B", read on one column) or says "so did", "but" sets two questions side by side and stays
// unread.
#include <re2/re2.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "answer/reader_road.h"

namespace ks::answer::internal {
namespace {

// True when the reading keeps rows by two or more different columns, one value each, all said
// by the user: the two conditions "but" may join.
bool KeepsByTwoColumns(const std::vector<Filter>& filters) {
  std::set<std::string> columns;
  for (const Filter& filter : filters) {
    if (filter.from != "user") continue;
    if (filter.values.size() != 1 || !columns.insert(filter.column).second) return false;
  }
  return columns.size() >= 2;
}

// True when some byte of [start, end) was read.
bool AnyTaken(const Road& road, size_t start, size_t end) {
  return start < end && !road.Free(start, std::min(end, road.lowered.size()));
}

void TakeButJoiningConditions(Road& road) {
  if (!KeepsByTwoColumns(road.out.choices.filters)) return;
  // The word before "but" (a comma may stand between) and the words after it up to the next
  // stop.
  static const RE2 kBut(R"((\w[\w'’%-]*)\s*,?\s+(but)\s+([^,;:?!]+))");
  // Words after "but" that ask, compare or negate: the second part is no plain condition.
  static const RE2 kNotJoining(
      R"(\b(?:who|whom|whose|what|which|when|where|why|how|so|than|less|more|fewer|not|no|)"
      R"(never|none|nothing|only\s+one)\b|n['’]t\b)");
  re2::StringPiece rest(road.lowered), before, but, after;
  while (RE2::FindAndConsume(&rest, kBut, &before, &but, &after)) {
    if (RE2::PartialMatch(after, kNotJoining)) continue;
    const size_t before_at = road.OffsetOf(before);
    const size_t after_at = road.OffsetOf(after);
    if (AnyTaken(road, before_at, before_at + before.size()) &&
        AnyTaken(road, after_at, after_at + after.size())) {
      road.TakeIfFree(but);
    }
  }
}

}  // namespace

void TakeButBeforeNegation(Road& road) {
  TakeButJoiningConditions(road);
  const std::vector<Filter>& filters = road.out.choices.filters;
  const bool negated = std::any_of(filters.begin(), filters.end(), [](const Filter& filter) {
    return filter.from == "user" && (filter.op == "!=" || filter.op == "not_in");
  });
  if (!negated) return;
  static const RE2 kButNot(
      R"(\b(but)\s+(?:(?:is|are|was|were|did|do|does|has|have|had)\s+)?not\b)");
  re2::StringPiece rest(road.lowered), but;
  while (RE2::FindAndConsume(&rest, kButNot, &but)) road.TakeIfFree(but);
}

}  // namespace ks::answer::internal
