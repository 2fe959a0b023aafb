// A figure the question itself calls a rate, a price or a level ("the AUS rate", "the gold
// price") stands alone on each row, whatever its column is called, as does one whose name says
// so (a temperature, a rating): a period's figure of it is its average, never its sum.
#include <re2/re2.h>

#include <algorithm>

#include "answer/check.h"
#include "answer/reader_road.h"

namespace ks::answer::internal {

namespace {

// A total said asks for the sum, whatever the figure is called.
bool SaysTotal(const Road& road) {
  static const RE2 kTotal(R"(\b(?:total|totals|sum|combined|altogether|cumulative)\b)");
  return RE2::PartialMatch(road.lowered, kTotal);
}

}  // namespace

bool CalledALevel(const Road& road, const Measure& measure) {
  static const RE2 kLevelAfter(R"(^\s+(?:rate|rates|price|prices|level|levels|index)\b)");
  if (measure.measure_id != 0 || !measure.per.empty() || !measure.over.empty() || SaysTotal(road)) {
    return false;
  }
  return std::any_of(road.figures.begin(), road.figures.end(), [&](const Road::Figure& figure) {
    if (figure.column != measure.column || figure.end > road.lowered.size()) return false;
    const re2::StringPiece after(road.lowered.data() + figure.end,
                                 road.lowered.size() - figure.end);
    return RE2::PartialMatch(after, kLevelAfter);
  });
}

bool AveragedWhenBare(const Road& road, const VTable& table, const Measure& measure) {
  const VColumn* figure = table.Column(measure.column);
  if (measure.agg != "sum" || figure == nullptr || figure->kind != "number" ||
      measure.measure_id != 0 || !measure.per.empty() || !measure.over.empty() || SaysTotal(road)) {
    return false;
  }
  return !FiguresAddUp(*figure) || CalledALevel(road, measure);
}

}  // namespace ks::answer::internal
