#include "answer/reader_figure_said_for_each.h"

#include <algorithm>
#include <string>

#include "answer/ascii.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The one condition keeping two values of one column said by the asker; null when none or more.
const Filter* OnePairOfValues(const Choices& choices) {
  const Filter* pair = nullptr;
  for (const Filter& filter : choices.filters) {
    if (filter.op != "in" || filter.values.size() != 2) continue;
    if (pair != nullptr) return nullptr;
    pair = &filter;
  }
  return pair;
}

// True when the hit names one of the pair's two values.
bool NamesValueOf(const Hit& hit, const Filter& pair) {
  const Term& term = *hit.term;
  if (term.kind != "value" || term.col == nullptr || term.col->name != pair.column) return false;
  return std::any_of(pair.values.begin(), pair.values.end(), [&](const nlohmann::json& value) {
    return value.is_string() && EqualFold(value.get<std::string>(), term.value);
  });
}

// True when the hit names the figure of `measure`.
bool NamesFigure(const Hit& hit, const Measure& measure) {
  const Term& term = *hit.term;
  if (term.kind != "measure" && term.kind != "column") return false;
  if (measure.measure_id != 0) return term.meas_id == measure.measure_id;
  return term.col != nullptr && term.col->name == measure.column;
}

}  // namespace

void JoinFigureSaidForEachValue(Road& road, const VTable* table, const std::vector<Hit>& accepted) {
  Choices& choices = road.out.choices;
  // A column's name said again was read once, as one measure, and marked as said twice.
  const bool column_again = choices.measures.size() == 1 && road.column_named_twice;
  if (table == nullptr || !choices.groupings.empty() || choices.top ||
      (!column_again &&
       (choices.measures.size() != 2 || !(choices.measures[0] == choices.measures[1])))) {
    return;
  }
  const Filter* pair = OnePairOfValues(choices);
  if (pair == nullptr) return;
  std::vector<Hit> hits = accepted;
  std::stable_sort(hits.begin(), hits.end(), [](const Hit& x, const Hit& y) { return x.a < y.a; });
  // The values and the figure in the order said: 'V' for a value, 'F' for the figure.
  std::string said;
  for (const Hit& hit : hits) {
    if (NamesValueOf(hit, *pair)) {
      said += 'V';
    } else if (NamesFigure(hit, choices.measures.front())) {
      said += 'F';
    }
  }
  if (said != "VFVF" && said != "FVFV") return;
  if (column_again) {
    road.column_named_twice = false;
  } else {
    choices.measures.pop_back();
    if (road.measure_at.size() == 2) road.measure_at.pop_back();
  }
  road.out.hints.push_back(StrCat(choices.measures.front().column, " said with each value of ",
                                  pair->column, " is one figure of each"));
}

}  // namespace ks::answer::internal
