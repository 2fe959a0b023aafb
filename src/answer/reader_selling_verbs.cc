#include "answer/reader_selling_verbs.h"

#include <re2/re2.h>

#include <algorithm>
#include <string>

#include "answer/check.h"

namespace ks::answer::internal {

void TakeVerbOfFigureSold(Road& road, const VTable* table) {
  // Group 1: the verb; 2: the words that rank, up to the figure's own words.
  static const RE2 kSold(
      R"(\b(sell|sells)\s+((?:the\s+)?(?:more|most|fewer|fewest|less|least|highest|lowest)\s+))");
  if (table == nullptr) return;
  const Choices& choices = road.out.choices;
  if (choices.measures.size() != 1) return;
  const Measure& measure = choices.measures.front();
  const VColumn* figure = table->Column(measure.column);
  if (measure.agg != "sum" || measure.measure_id != 0 || figure == nullptr ||
      !BuildsUpOverRows(*figure)) {
    return;
  }
  re2::StringPiece verb, ranking;
  if (!RE2::PartialMatch(road.lowered, kSold, &verb, &ranking)) return;
  const size_t verb_at = road.OffsetOf(verb);
  const size_t figure_at = road.OffsetOf(ranking) + ranking.size();
  // The figure's own words stand right after the words that rank.
  const bool figure_said = std::any_of(
      road.measure_at.begin(), road.measure_at.end(),
      [&](const auto& at) { return at.first == measure.column && at.second == figure_at; });
  if (!figure_said || !road.Free(verb_at, verb_at + verb.size())) return;
  road.Take(verb_at, verb_at + verb.size());
}

}  // namespace ks::answer::internal
