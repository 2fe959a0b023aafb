// A value that stands as a cell of two columns ("Social Security Administration" as an agency and
// as a bureau) leaves the reading unsure of its column; the engine may still find that both
// columns hold it on the same rows, so the words and the columns are kept for it to ask.
#include "answer/reader_values_of_columns.h"

#include <string>

namespace ks::answer::internal {

void KeepValuesOfColumns(Road& road) {
  Parsed& out = road.out;
  out.values_of_columns.clear();
  if (out.complete || !road.value_of_two_columns) return;
  for (const Road::UnplacedValue& value : road.unplaced_values) {
    Parsed::ValueOfColumns& kept = out.values_of_columns.emplace_back();
    kept.said = std::string(road.question.substr(value.a, value.b - value.a));
    for (const auto& [column, cell] : value.holders) kept.holders.emplace_back(column->name, cell);
  }
}

}  // namespace ks::answer::internal
