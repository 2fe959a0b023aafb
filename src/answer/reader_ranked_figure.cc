// One figure below the extreme, asked for itself: "what was the second highest number of goals",
// "the third lowest points". With the ordinal taken, the rest reads as the largest (or smallest)
// single figure; the figure at the ordinal's place is then its values ranked, each value once,
// so the second highest of 70, 70 and 64 is 64. Only over a table of one row per named thing (a
// team, a country), whose figures are each that thing's; over rows of events such as sales, "the
// second highest revenue" may rank the sales or some group of them, and stays unread. Only a
// reading of that one figure and nothing else shown takes the place; any other leaves the
// ordinal unread.
#include <algorithm>
#include <string>

#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True when a visible text column of `table` names each row once.
bool RowsAreNamedThings(const VTable& table) {
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    return !column.hidden && column.kind == "text" && OneRowPerValue(table, column);
  });
}

}  // namespace

void ReadRankedSingleFigure(Road& road, const VTable* table) {
  Choices& choices = road.out.choices;
  if (road.ranked_place_unread == 0 || table == nullptr || choices.measures.size() != 1 ||
      !choices.groupings.empty() || choices.output != "number" || choices.top || choices.compare ||
      !choices.share_of.empty() || choices.row_place || choices.against || choices.period ||
      !road.out.shortcut.empty() || road.out.one_row_per || road.out.wants_share ||
      road.out.wants_change || !RowsAreNamedThings(*table)) {
    return;
  }
  const Measure& measure = choices.measures.front();
  const VColumn* figure = table->Column(measure.column);
  if (figure == nullptr || figure->kind != "number" ||
      (measure.agg != "max" && measure.agg != "min")) {
    return;
  }
  // Each value is a group of its own, ranked by itself; ReadRankedPlace sets the place.
  choices.groupings = {Grouping{.column = figure->name, .from = "user"}};
  choices.output = "ranking";
  choices.output_from = "user";
  choices.top = Top{.n = 1, .asc = measure.agg == "min", .from = "user"};
  road.figure_values_ranked = true;
  road.out.hints.push_back(StrCat("the values of ", figure->name, " are ranked, each value once"));
}

}  // namespace ks::answer::internal
