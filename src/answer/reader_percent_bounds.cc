// A percent said as a bound on a column's cells ("above 80 percent" over percents kept as 0 to
// 100) only says how the number reads: the question asks for no share of the rows.
#include <re2/re2.h>

#include <algorithm>

#include "answer/reader_road.h"

namespace ks::answer::internal {

void DropShareOfPercentBounds(Road& road) {
  if (!road.out.wants_share || road.percent_bounds.empty()) return;
  // The words that ask for a share, as the question's share test finds them.
  static const RE2 kShareWord(
      R"(((?:\b(?:share|percentage|percent|proportion|fraction|portion|mix)\b)|%))");
  re2::StringPiece rest(road.lowered);
  re2::StringPiece word;
  while (RE2::FindAndConsume(&rest, kShareWord, &word)) {
    const size_t start = road.OffsetOf(word);
    const size_t end = start + word.size();
    const bool in_bound =
        std::any_of(road.percent_bounds.begin(), road.percent_bounds.end(),
                    [&](const auto& bound) { return bound.first <= start && end <= bound.second; });
    if (!in_bound) return;
  }
  road.out.wants_share = false;
}

}  // namespace ks::answer::internal
