// A figure the question names beside the figure it asks for must take part in its reading. "The
// average age of married workers" over a 0/1 column married that no rule reads as a condition
// would otherwise answer the average age of every worker, a confident figure of other rows than
// those asked of.
#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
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
    if (among(road.noun_columns) || among(road.identifiers_named) || among(road.figure_heads) ||
        among(road.names_read_as_aggregation)) {
      continue;
    }
    if (read.empty()) read = road.out.choices.Json();
    if (read.find(nlohmann::json(column->name).dump()) == std::string::npos) return true;
  }
  return false;
}

namespace {

// True when the last word of a column's name is a plural of things ("Airports", "railways"):
// unless its cells are words, each says how many or how much of them a row has, often as text
// ("157 (2013)"), never one thing's name.
bool NamedInPlural(const VColumn& column) {
  static constexpr std::string_view kNotPlural[] = {
      "species",  "series", "news",   "status",  "address",  "class",   "business",
      "analysis", "basis",  "bus",    "gas",     "virus",    "census",  "campus",
      "canvas",   "alias",  "access", "process", "progress", "success", "loss",
      "boss",     "glass",  "grass",  "mass",    "pass",     "plus",    "bonus",
      "focus",    "radius", "genus",  "corpus",  "thesis",   "axis"};
  const std::string_view words = column.words;
  const std::string_view last = words.substr(words.rfind(' ') + 1);
  if (last.size() < 4 || !last.ends_with('s') || last.ends_with("ss") || last.ends_with("us") ||
      last.ends_with("is")) {
    return false;
  }
  return std::find(std::begin(kNotPlural), std::end(kNotPlural), last) == std::end(kNotPlural);
}

}  // namespace

bool CountsCellsOfAPluralColumn(const Road& road, const VTable* table) {
  if (table == nullptr) return false;
  const std::vector<Measure>& measures = road.out.choices.measures;
  return std::any_of(measures.begin(), measures.end(), [&](const Measure& measure) {
    if (measure.agg != "count_distinct") return false;
    const VColumn* column = table->Column(measure.column);
    if (column == nullptr || column->kind != "text" || column->role == "id" ||
        !NamedInPlural(*column)) {
      return false;
    }
    // Sampled cells in words ("public", "private") are kinds a count of different ones answers.
    return std::all_of(column->samples.begin(), column->samples.end(), [](const std::string& cell) {
      return !cell.empty() && cell.front() >= '0' && cell.front() <= '9';
    });
  });
}

}  // namespace ks::answer::internal
