/*
 * Two read-only tests on a reading: whether it asks for anything yet, and whether it already uses
 * a given column.
 */
#include "answer/road_asked.h"

#include <algorithm>
#include <string>

#include "answer/ascii.h"

namespace ks::answer::internal {

bool AsksForNothingYet(const Road& road) {
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  // Filters are not looked at, so a reading that holds only conditions still gives true; a single
  // measure, grouping or listed column makes it false.
  return out.shortcut.empty() && choices.measures.empty() && choices.groupings.empty() &&
         choices.columns.empty() && choices.chart.empty() && !choices.compare && !choices.top &&
         !choices.row_place && choices.share_of.empty() && !out.wants_rank && !out.wants_share &&
         !out.wants_change && !out.wants_trend;
}

bool ReadingUsesColumn(const Choices& choices, std::string_view column) {
  // Case is ignored, so "Amount" matches "amount". A count of rows holds "*" as its column and so
  // matches no named one.
  const auto same = [&](std::string_view name) { return EqualFold(name, column); };
  return std::ranges::any_of(choices.measures,
                             [&](const Measure& measure) { return same(measure.column); }) ||
         std::ranges::any_of(choices.groupings,
                             [&](const Grouping& grouping) { return same(grouping.column); }) ||
         std::ranges::any_of(choices.filters,
                             [&](const Filter& filter) { return same(filter.column); }) ||
         std::ranges::any_of(choices.columns, same);
}

}  // namespace ks::answer::internal
