// "Who was Louisville's coach, Dean Smith or Denny Crum?", "which horse placed 5th, Crypto Star or
// Celtic Warrior?": two values of one column offered as the answer, and a condition that picks
// rows among them. Neither is set against the other on a figure; the condition says which of the
// two it is. Read as a look-up of that column over the rows that are one of the two and meet the
// condition, answered only where they hold one of the two alone: both, or neither, leave the
// question's premise unmet.
#include <algorithm>
#include <string>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True when the reading asks nothing beyond its conditions and the two values' column: no
// figure, ranking, period set against another, shown column or shortcut.
bool OnlyConditionsAndTheColumn(const Road& road, const Filter& pair) {
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  return choices.measures.empty() && choices.columns.empty() && !choices.top && !choices.compare &&
         !choices.row_place && !choices.having && choices.chart.empty() &&
         choices.share_of.empty() && out.shortcut.empty() && !out.wants_share &&
         !out.wants_change && !out.wants_trend && !out.wants_rank && !road.row_order_asked &&
         choices.groupings.size() == 1 && choices.groupings.front().grain.empty() &&
         EqualFold(choices.groupings.front().column, pair.column);
}

}  // namespace

void ReadOptionHeldByRows(Road& road, const VTable* table) {
  if (table == nullptr) return;
  const Filter* pair = OfferedChoiceOfTwo(road);
  if (pair == nullptr || !OnlyConditionsAndTheColumn(road, *pair) ||
      !std::all_of(pair->values.begin(), pair->values.end(),
                   [](const nlohmann::json& value) { return value.is_string(); })) {
    return;
  }
  Choices& choices = road.out.choices;
  // Some other condition must pick among the two: alone, the two values are all that is said.
  const bool picked = std::any_of(choices.filters.begin(), choices.filters.end(),
                                  [&](const Filter& filter) { return &filter != pair; });
  const VColumn* column = table->Column(pair->column);
  if (!picked || column == nullptr || column->kind != "text") return;
  choices.groupings.clear();
  road.out.group_at.clear();
  choices.columns = {column->name};
  choices.output = "list";
  choices.output_from = "user";
  road.out.one_value_asked = true;
  road.out.hints.push_back(StrCat("the one of the two values of ", column->name,
                                  " that the other conditions keep is asked for"));
}

}  // namespace ks::answer::internal
