// "Which deal has the highest deal value" with "deal" taken for the column deal_value: the
// groups would be the figure's own values, each ranked by itself, and the card would name a
// figure where a thing was asked. No question asks for a figure ranked by itself.
#include <algorithm>

#include "answer/reader_road.h"

namespace ks::answer::internal {

bool RanksAFigureByItself(const Choices& choices) {
  return std::any_of(
      choices.groupings.begin(), choices.groupings.end(), [&](const Grouping& grouping) {
        return std::any_of(choices.measures.begin(), choices.measures.end(),
                           [&](const Measure& measure) {
                             return measure.column == grouping.column && measure.agg != "count" &&
                                    measure.agg != "count_distinct";
                           });
      });
}

}  // namespace ks::answer::internal
