// "how many heights are recorded", "how many pulses are there": a figure's singular name said in
// the plural after "how many" counts its values, never adds or averages them; "how many
// calories" names the figure as it is called and still adds it up.
#include <algorithm>
#include <string>
#include <string_view>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "answer/vocab.h"

namespace ks::answer::internal {
namespace {

// The word of the question that begins at `at`, lower-cased.
std::string_view WordAt(const Road& road, size_t at) {
  const std::string_view rest = std::string_view(road.lowered).substr(at);
  return rest.substr(0, rest.find_first_of(" ?.,!"));
}

}  // namespace

bool FigureCountedByPlural(const Road& road, const VTable* table) {
  if (table == nullptr) return false;
  for (const auto& [name, at] : road.measure_at) {
    const VColumn* column = table->Column(name);
    if (column == nullptr || column->kind != "number" ||
        !PrefixBefore(road, at).ends_with("how many")) {
      continue;
    }
    const std::string called = Lower(Words(column->name));
    if (called.empty() || called.back() == 's') continue;
    const std::string_view said = WordAt(road, at);
    const bool summed = std::any_of(road.out.choices.measures.begin(),
                                    road.out.choices.measures.end(), [&](const Measure& measure) {
                                      return measure.column == name && measure.agg != "count" &&
                                             measure.agg != "count_distinct";
                                    });
    if (summed && (said == called + "s" || said == called + "es")) return true;
  }
  return false;
}

}  // namespace ks::answer::internal
