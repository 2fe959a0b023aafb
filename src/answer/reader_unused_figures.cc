// A figure the question names beside the figure it asks for must take part in its reading. "The
// average age of married workers" over a 0/1 column married that no rule reads as a condition
// would otherwise answer the average age of every worker, a confident figure of other rows than
// those asked of.
#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "answer/check.h"
#include "answer/reader_road.h"

namespace ks::answer::internal {

bool FigureNamedUnused(const Road& road, const std::vector<Hit>& accepted) {
  // Only beside another figure taken over the rows: "how many months of prices" names the
  // figure the rows hold, which a count of months leaves out rightly.
  const std::vector<Measure>& measures = road.out.choices.measures;
  if (std::none_of(measures.begin(), measures.end(), [](const Measure& measure) {
        return measure.column != "*" && measure.agg != "count" && measure.agg != "count_distinct";
      })) {
    return false;
  }
  std::string read;  // the reading as JSON, made only when a figure is named
  for (const Hit& hit : accepted) {
    const VColumn* column = hit.term->col;
    if ((hit.term->kind != "column" && hit.term->kind != "measure") || column == nullptr ||
        column->kind != "number" || column->role == "id" || YearNumber(*column)) {
      continue;
    }
    const auto among = [&](const std::vector<const VColumn*>& columns) {
      return std::find(columns.begin(), columns.end(), column) != columns.end();
    };
    if (among(road.noun_columns) || among(road.identifiers_named) || among(road.figure_heads)) {
      continue;
    }
    if (read.empty()) read = road.out.choices.Json();
    if (read.find(nlohmann::json(column->name).dump()) == std::string::npos) return true;
  }
  return false;
}

}  // namespace ks::answer::internal
