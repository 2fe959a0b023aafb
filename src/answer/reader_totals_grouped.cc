// "total disease and total wounds" over monthly deaths by cause: the second figure, read where
// no room was left for it among the measures, became a grouping by its values, and the card
// ranked the months' wound counts by disease. A word that adds a figure up or averages it says
// the figure is asked, never its values as groups; "by" or "per" before the column still groups.
#include "answer/reader_totals_grouped.h"

#include <re2/re2.h>

#include <algorithm>

namespace ks::answer::internal {

bool GroupsFigureSaidAddedUp(const Road& road, const VTable* table) {
  if (table == nullptr) return false;
  static const RE2 kAddedUp(
      R"((?:^|[^\w])(?:total|sum\s+of|combined|average|avg|mean|median)\s+(?:the\s+)?$)");
  const Parsed& out = road.out;
  return std::any_of(
      out.choices.groupings.begin(), out.choices.groupings.end(), [&](const Grouping& grouping) {
        const VColumn* column = table->Column(grouping.column);
        const auto at = out.group_at.find(grouping.column);
        if (column == nullptr || column->kind != "number" || !grouping.grain.empty() ||
            at == out.group_at.end()) {
          return false;
        }
        return RE2::PartialMatch(re2::StringPiece(road.lowered.data(), at->second), kAddedUp);
      });
}

}  // namespace ks::answer::internal
