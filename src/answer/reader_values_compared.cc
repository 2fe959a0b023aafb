// "Compare revenue in Canada and Australia", "Canada vs Australia revenue": values of one column
// set against each other, with no second period to compare with, ask for each value's figure side
// by side, not for a change. Only where the question says compare, versus or against, and no
// word of change over time ("how did sales in Canada and Australia grow" asks for a change).
// "Canada vs Australia: what is the difference" asks for the gap, which is read later. A figure
// that does not add up over a value's rows is each value's average; one that is each row's own
// ("horsepower") is each value's one row.
#include <re2/re2.h>

#include <algorithm>
#include <string>

#include "answer/check.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {

void ReadValuesCompared(Road& road, const VTable* table) {
  Parsed& out = road.out;
  Choices& choices = out.choices;
  if (table == nullptr || !out.wants_change || choices.compare || choices.output == "trend" ||
      !choices.groupings.empty() || choices.measures.size() != 1 || choices.top) {
    return;
  }
  static const RE2 kCompare(R"(\b(?:compare[ds]?|comparison|versus|vs\.?|against)\b)");
  static const RE2 kChange(
      R"(\b(?:grow|grew|growth|change|changed|increase|increased|decrease|decreased|decline|)"
      R"(declined|drop|dropped|rise|rose|fell|fall|up|down|over\s+last|moved?|why)\b)");
  static const RE2 kGap(R"(\b(?:difference|gap)\b)");
  if (!RE2::PartialMatch(road.lowered, kCompare) || RE2::PartialMatch(road.lowered, kChange) ||
      RE2::PartialMatch(road.lowered, kGap)) {
    return;
  }
  const Filter* compared = nullptr;
  for (const Filter& filter : choices.filters) {
    if (filter.from != "user" || filter.op != "in") continue;
    const VColumn* column = table->Column(filter.column);
    const bool texts = std::all_of(filter.values.begin(), filter.values.end(),
                                   [](const nlohmann::json& value) { return value.is_string(); });
    if (column == nullptr || column->kind != "text" || filter.values.size() < 2 || !texts) {
      continue;
    }
    // Two lists of values: which is set against which is not sure.
    if (compared != nullptr) return;
    compared = &filter;
  }
  if (compared == nullptr) return;
  // A rate or a level ("life expectancy") is each value's average, as a bare figure of it is
  // elsewhere; a gap asked ("how much larger is the height of A compared to B") is read later,
  // on its own terms.
  Measure& measure = choices.measures.front();
  const bool gap_asked = AsksForGap(road) != GapAsked::kNone;
  const VColumn* figure = table->Column(measure.column);
  static const RE2 kTotal(R"(\b(?:total|totals|sum|combined|altogether|cumulative)\b)");
  if (!gap_asked && AveragedWhenBare(road, *table, measure)) {
    measure.agg = "avg";
  } else if (!gap_asked && measure.agg == "sum" && measure.measure_id == 0 && measure.per.empty() &&
             measure.over.empty() && figure != nullptr && figure->kind == "number" &&
             figure->semantic != "money" && !BuildsUpOverRows(*figure) &&
             !RE2::PartialMatch(road.lowered, kTotal)) {
    // A figure of each row that neither builds up nor is money nor is said as a total
    // ("horsepower" of cars, a country's population by year) is each value's own only where the
    // value keeps one row, which the source must bear out.
    out.one_row_each = compared->column;
    out.hints.push_back(
        StrCat("each of the values of ", compared->column, " must stand on one row of its own"));
  }
  choices.groupings = {Grouping{.column = compared->column, .from = "user"}};
  choices.output = "ranking";
  choices.output_from = "user";
  out.wants_change = false;
  out.hints.push_back(StrCat("the values of ", compared->column, " are set side by side"));
}

}  // namespace ks::answer::internal
