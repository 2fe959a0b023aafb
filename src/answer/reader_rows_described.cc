// Rows described, not counted. "States with pay above 35", "customers who ordered twice",
// "orders where the discount is over 10%": a plural row noun followed by what the rows have,
// with no word that asks how many, names the rows a person wants to see. Counting them would
// answer a figure nobody asked for, so no count is made of them.
#include <re2/re2.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "answer/reader_road.h"

namespace ks::answer::internal {

bool RowsDescribedNotCounted(const Road& road, const std::vector<Hit>& nouns) {
  static const RE2 kDescribed(R"(^\s+(?:with|who|that|which|whose|where|having)\b)");
  if (AsksForCount(road)) return false;
  return std::any_of(nouns.begin(), nouns.end(), [&](const Hit& noun) {
    if (noun.b >= road.lowered.size() || noun.b <= noun.a) return false;
    const std::string_view said = std::string_view(road.lowered).substr(noun.a, noun.b - noun.a);
    if (said.back() != 's') return false;
    const std::string_view after = std::string_view(road.lowered).substr(noun.b);
    return RE2::PartialMatch(re2::StringPiece(after.data(), after.size()), kDescribed);
  });
}

}  // namespace ks::answer::internal
