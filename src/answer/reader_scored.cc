// "Who scored the most points in the swimsuit competition", "which state scored the highest in
// the interview round": a verb of scoring and its unit ("points", "goals") said of the one figure
// read, whose column the words after "in the" name, perhaps with a noun of the part of a contest
// it was scored in ("round", "competition"). The column already holds the points of that part,
// so the verb, the unit and the part's noun say nothing more.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "answer/reader_road.h"

namespace ks::answer::internal {
namespace {

// True when a visible column is named by the unit said ("Points", "Goals", "Pts"): the unit then
// names that column, not the one read.
bool UnitNamesAColumn(const VTable& table, std::string_view unit) {
  static const RE2 kPoints(R"(\b(?:points?|pts)\b)");
  static const RE2 kGoals(R"(\bgoals?\b)");
  const RE2& unit_words = unit.substr(0, 4) == "goal" ? kGoals : kPoints;
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    return !column.hidden && RE2::PartialMatch(Words(column.name), unit_words);
  });
}

}  // namespace

void TakeScoringVerbOfFigure(Road& road, const VTable* table) {
  if (table == nullptr) return;
  const Choices& choices = road.out.choices;
  if (choices.measures.size() != 1) return;
  const Measure& measure = choices.measures.front();
  static const RE2 kAgg(R"(sum|max|min|avg)");
  if (!RE2::FullMatch(measure.agg, kAgg) || !measure.pair.empty() || !measure.plus.empty() ||
      !measure.less.empty() || measure.column == "*") {
    return;
  }
  const VColumn* figure = table->Column(measure.column);
  if (figure == nullptr || figure->kind != "number" || figure->hidden) return;
  // The verb, an extreme or a number perhaps, the unit perhaps, then "in the" and the words up
  // to the end of the clause or a noun of the part of a contest.
  static const RE2 kScored(
      R"(\b(scored|scores|score|scoring|earned|received)\s+)"
      R"((?:(?:the\s+)?(?:most|highest|fewest|least|lowest|best|worst|top)\s+)?)"
      R"((?:(?:number\s+of\s+|amount\s+of\s+)?(points|goals|marks)\s+)?)"
      R"((?:in|on|for|during)\s+(?:the\s+)?([a-z][a-z ]*?))"
      R"((?:\s+(competition|round|event|section|category|segment|phase|stage|part))?)"
      R"(\s*(?:[?.!,]|$))");
  re2::StringPiece verb, unit, named, part;
  if (!RE2::PartialMatch(road.lowered, kScored, &verb, &unit, &named, &part)) return;
  // The words after "in the" must be the figure's own name, already read as the figure.
  if (Words(figure->name) != std::string(named.data(), named.size())) return;
  if (road.Free(named)) return;
  if (!unit.empty() && UnitNamesAColumn(*table, std::string_view(unit.data(), unit.size()))) {
    return;
  }
  // The verb may already be read with the extreme it leads to ("scored the highest"); each word
  // is taken only where no other reading holds it.
  road.TakeIfFree(verb);
  if (!unit.empty()) road.TakeIfFree(unit);
  if (!part.empty()) road.TakeIfFree(part);
}

}  // namespace ks::answer::internal
