// "the calories of the cereal with the most protein": the superlative belongs to the figure said
// right after it, which picks the row whose other figure is asked. A reading that groups by that
// figure and ranks the figure asked ranks the wrong one, so the question is left unread.
#include <re2/re2.h>

#include <algorithm>
#include <string>

#include "answer/reader_road.h"

namespace ks::answer::internal {

bool RanksFigureBesideGroupedExtreme(const Road& road, const VTable* table) {
  if (table == nullptr || !road.out.wants_rank) return false;
  const Choices& choices = road.out.choices;
  if (choices.measures.empty()) return false;
  static const RE2 kExtreme(
      R"((?:^|\s)(?:most|least|fewest|highest|lowest|largest|smallest|biggest|greatest|max|min|maximum|minimum)$)");
  for (const auto& [name, at] : road.out.group_at) {
    const VColumn* column = table->Column(name);
    if (column == nullptr || column->kind != "number") continue;
    const bool measured =
        std::any_of(choices.measures.begin(), choices.measures.end(),
                    [&](const Measure& measure) { return measure.column == name; });
    if (measured) continue;
    if (RE2::PartialMatch(PrefixBefore(road, at), kExtreme)) return true;
  }
  return false;
}

}  // namespace ks::answer::internal
