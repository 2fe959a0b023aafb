// "A but not B": "which employees are in London but not in Sales" keeps the rows of both
// conditions, the second one negated. "but" right before "not" only joins them; it is taken where
// the reading holds a negated condition, and left over otherwise ("but no other medals").
#include <re2/re2.h>

#include <algorithm>
#include <vector>

#include "answer/reader_road.h"

namespace ks::answer::internal {

void TakeButBeforeNegation(Road& road) {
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
