// "How many tsunamis were there" over a table of earthquakes whose column tsunami holds 1 where
// one followed: the noun names the flag column, and counting its different values answers 2
// (the 0 and the 1) whatever the rows hold. A count of the different values of a yes or no
// column counts the rows it marks yes instead; where a condition already keeps that column to
// one value, the count says nothing and the reading is no complete one. "How many different
// values" asks for the values themselves and keeps its count.
#include <re2/re2.h>

#include <algorithm>
#include <optional>

#include "answer/ascii.h"
#include "answer/reader_flags.h"
#include "answer/reader_road.h"

namespace ks::answer::internal {

bool CountFlaggedRowsForFlagValues(Road& road, const VTable* table) {
  static const RE2 kValuesAsked(R"(\b(?:different|distinct|unique|values?)\b)");
  if (table == nullptr || RE2::PartialMatch(road.lowered, kValuesAsked)) return true;
  Choices& choices = road.out.choices;
  for (Measure& measure : choices.measures) {
    if (measure.agg != "count_distinct") continue;
    const VColumn* column = table->Column(measure.column);
    if (column == nullptr) continue;
    const std::optional<Filter> flagged = YesNoCondition(*column, true);
    if (!flagged) continue;
    const bool kept =
        std::any_of(choices.filters.begin(), choices.filters.end(),
                    [&](const Filter& f) { return EqualFold(f.column, column->name); });
    if (kept || choices.measures.size() > 1 || !choices.groupings.empty()) return false;
    measure.column = "*";
    measure.agg = "count";
    choices.filters.push_back(*flagged);
    road.out.hints.push_back(StrCat("the rows whose ", column->name, " says yes are counted"));
  }
  return true;
}

}  // namespace ks::answer::internal
