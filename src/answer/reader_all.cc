// "The total population of all states", "combined sales across all regions": a total over every
// value of the column named after "all" is one figure, not one per value.
#include <re2/re2.h>

#include <algorithm>
#include <string>

#include "answer/reader_road.h"

namespace ks::answer::internal {

void ReadTotalOfAll(Road& road) {
  static const RE2 kTotal(R"(\b(?:total|sum|combined|altogether|overall|entire)\b)");
  static const RE2 kAll(R"(\b(?:of|for|across|in|over|from)\s+all\s+(?:the\s+|of\s+the\s+)?()\w)");
  Choices& choices = road.out.choices;
  const std::vector<Measure>& measures = choices.measures;
  const bool sums = !measures.empty() &&
                    std::all_of(measures.begin(), measures.end(), [](const Measure& measure) {
                      return measure.agg == "sum" || measure.agg == "count";
                    });
  if (!sums || choices.groupings.size() != 1 || !choices.groupings.front().grain.empty() ||
      choices.top || choices.sort || road.out.wants_rank || road.out.wants_share ||
      road.out.wants_trend || !RE2::PartialMatch(road.lowered, kTotal)) {
    return;
  }
  re2::StringPiece noun;
  if (!RE2::PartialMatch(road.lowered, kAll, &noun)) return;
  const size_t at = static_cast<size_t>(noun.data() - road.lowered.data());
  // The word after "all" must be the column grouped by, read as a term.
  if (road.Free(at, at + 1)) return;
  const auto mentioned = road.out.group_at.find(choices.groupings.front().column);
  if (mentioned != road.out.group_at.end() && mentioned->second != at) return;
  road.out.group_at.erase(choices.groupings.front().column);
  choices.groupings.clear();
  choices.output = "number";
  choices.output_from = "user";
}

}  // namespace ks::answer::internal
