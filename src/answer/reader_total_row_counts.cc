// "How many eligible voters were there" over election results whose row "Eligible voters"
// holds the figure: the words name a row of tallies, and counting the rows they pick answers 1
// whatever the row holds. A count of rows kept to the labels of total rows counts those rows
// themselves, which no question means, so such a reading is no complete one.
#include <algorithm>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "answer/total_rows.h"

namespace ks::answer::internal {

bool CountsTotalRowsPicked(const Road& road, const VTable* table) {
  if (table == nullptr) return false;
  const VColumn* totals = TotalRowColumn(*table);
  if (totals == nullptr) return false;
  const Choices& choices = road.out.choices;
  const bool counts =
      std::any_of(choices.measures.begin(), choices.measures.end(),
                  [](const Measure& m) { return m.agg == "count" || m.agg == "count_distinct"; });
  if (!counts) return false;
  return std::any_of(choices.filters.begin(), choices.filters.end(), [&](const Filter& filter) {
    if (!EqualFold(filter.column, totals->name) || (filter.op != "=" && filter.op != "in")) {
      return false;
    }
    return std::any_of(filter.values.begin(), filter.values.end(), [&](const nlohmann::json& v) {
      return v.is_string() && LabelsTotalRowOf(*totals, v.get<std::string>());
    });
  });
}

}  // namespace ks::answer::internal
