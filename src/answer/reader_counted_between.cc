// A count between two named things is no count of their rows: "how many years were there between
// Tony Lazzeri and Jim Tabor" over one row each asks for the years apart (or the rows between
// them), and the rows kept to the two named would count 2 whatever the years were.
#include "answer/reader_counted_between.h"

#include <algorithm>
#include <string>

#include "answer/ascii.h"
#include "answer/reader_road.h"

namespace ks::answer::internal {

bool CountsTheTwoBetween(const Road& road) {
  const Choices& choices = road.out.choices;
  const bool counted =
      std::any_of(choices.measures.begin(), choices.measures.end(), [](const Measure& measure) {
        return measure.agg == "count" || measure.agg == "count_distinct";
      });
  const size_t between = road.lowered.find("between ");
  if (!counted || between == std::string::npos) return false;
  return std::any_of(choices.filters.begin(), choices.filters.end(), [&](const Filter& filter) {
    // "The difference in the number of candidates between Sydney and Halifax" counts those of
    // each of the two, set against each other.
    const bool each_counted =
        std::any_of(choices.groupings.begin(), choices.groupings.end(),
                    [&](const Grouping& grouping) { return grouping.column == filter.column; });
    if (filter.op != "in" || filter.values.size() != 2 || each_counted) return false;
    // Both values said after "between", the first before the second's "and".
    size_t said_end = between;
    for (const nlohmann::json& value : filter.values) {
      if (!value.is_string()) return false;
      const std::string lowered = Lower(value.get<std::string>());
      const size_t at = lowered.empty() ? std::string::npos : road.lowered.find(lowered, between);
      if (at == std::string::npos) return false;
      said_end = std::max(said_end, at + lowered.size());
    }
    return road.lowered.find(" and ", between) < said_end;
  });
}

}  // namespace ks::answer::internal
