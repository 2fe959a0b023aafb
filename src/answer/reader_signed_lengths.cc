// "The shortest delay" over delays that run below zero (a flight that left early): the smallest
// figure is the earliest, not the shortest wait, and the card would name it as the shortest.
// A length or a duration that cannot be negative has its smallest as its shortest; one that can
// leaves the question unsure.
#include <re2/re2.h>

#include <algorithm>

#include "answer/reader_road.h"

namespace ks::answer::internal {

bool ShortestOfASignedFigure(const Road& road, const VTable& table) {
  static const RE2 kShortest(R"(\bshortest\b)");
  if (!RE2::PartialMatch(road.lowered, kShortest)) return false;
  const Choices& choices = road.out.choices;
  const bool ascending = choices.top && choices.top->asc;
  return std::any_of(choices.measures.begin(), choices.measures.end(), [&](const Measure& measure) {
    const VColumn* column = table.Column(measure.column);
    if (column == nullptr || column->kind != "number" || !column->least || *column->least >= 0) {
      return false;
    }
    return measure.agg == "min" || ascending;
  });
}

}  // namespace ks::answer::internal
