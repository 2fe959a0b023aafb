#include "answer/road_asked.h"

namespace ks::answer::internal {

bool AsksForNothingYet(const Road& road) {
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  return out.shortcut.empty() && choices.measures.empty() && choices.groupings.empty() &&
         choices.columns.empty() && choices.chart.empty() && !choices.compare && !choices.top &&
         !choices.row_place && choices.share_of.empty() && !out.wants_rank && !out.wants_share &&
         !out.wants_change && !out.wants_trend;
}

}  // namespace ks::answer::internal
