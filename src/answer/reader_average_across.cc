// "Which age group had the highest average case rate across states": the average runs over the
// column said after "across", which is no second grouping of the ranking. Read as one, the
// reading is marked unsure, as what each group's rows hold is not known.
#include <re2/re2.h>

#include <algorithm>
#include <string_view>

#include "answer/reader_road.h"

namespace ks::answer::internal {

void ReadAverageAcrossRanked(Road& road) {
  const Choices& choices = road.out.choices;
  const bool averages =
      !choices.measures.empty() &&
      std::all_of(choices.measures.begin(), choices.measures.end(),
                  [](const Measure& m) { return m.agg == "avg" || m.agg == "median"; });
  if (!averages || choices.groupings.size() < 2 || !choices.top) return;
  static const RE2 kAcross(R"(\bacross\s+(?:all\s+)?(?:the\s+)?()\w)");
  re2::StringPiece rest(road.lowered);
  re2::StringPiece noun;
  while (RE2::FindAndConsume(&rest, kAcross, &noun)) {
    const size_t at = static_cast<size_t>(noun.data() - road.lowered.data());
    const bool grouped = std::any_of(choices.groupings.begin(), choices.groupings.end(),
                                     [&](const Grouping& grouping) {
                                       const auto said = road.out.group_at.find(grouping.column);
                                       return said != road.out.group_at.end() && said->second == at;
                                     });
    if (grouped) road.ranked_across = true;
  }
}

}  // namespace ks::answer::internal
