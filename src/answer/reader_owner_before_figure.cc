// "What is the median metro population": the column that names each row, said right before a
// figure after the word of an aggregation, only says whose figure it is. One row per metro
// holds each metro's population, so the aggregation runs over the rows and nothing is grouped.
#include <re2/re2.h>

#include <string>
#include <string_view>

#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True when the bytes from `start` to `end` hold only read words and white space: one term.
bool OnlyReadBetween(const Road& road, size_t start, size_t end) {
  for (size_t at = start; at < end; ++at) {
    if (road.lowered[at] != ' ' && road.Free(at, at + 1)) return false;
  }
  return true;
}

}  // namespace

void ReadOwnerBeforeFigure(Road& road, const VTable* table) {
  Choices& choices = road.out.choices;
  if (table == nullptr || choices.groupings.size() != 1 ||
      !choices.groupings.front().grain.empty() || choices.measures.size() != 1 ||
      road.measure_at.size() != 1 || choices.top) {
    return;
  }
  const std::string& owner = choices.groupings.front().column;
  const VColumn* column = table->Column(owner);
  const auto grouped = road.out.group_at.find(owner);
  if (column == nullptr || column->hidden || !HoldsOneValueARow(*table, *column) ||
      grouped == road.out.group_at.end()) {
    return;
  }
  const size_t owner_at = grouped->second;
  const size_t figure_at = road.measure_at.front().second;
  if (figure_at <= owner_at || !OnlyReadBetween(road, owner_at, figure_at)) {
    return;
  }
  // The aggregation opens the question; any word of a ranking or of groups asks for the owners.
  static const RE2 kOpening(R"(^\s*what(?:'s|\s+is|\s+was)\s+the\s+(median|average|mean)\s+$)");
  static const RE2 kGroupWords(
      R"(\b(?:which|by|per|each|every|rank|ranked|top|list|most|least|highest|lowest|largest|smallest|biggest)\b)");
  re2::StringPiece aggregation;
  if (!RE2::FullMatch(std::string_view(road.lowered).substr(0, owner_at), kOpening, &aggregation) ||
      RE2::PartialMatch(road.lowered, kGroupWords) || choices.measures.front().agg != "sum") {
    return;
  }
  const size_t aggregation_at = road.OffsetOf(aggregation);
  if (!road.Free(aggregation_at, aggregation_at + aggregation.size())) return;
  road.Take(aggregation_at, aggregation_at + aggregation.size());
  choices.measures.front().agg = aggregation == "median" ? "median" : "avg";
  choices.groupings.clear();
  road.out.group_at.erase(grouped);
  road.out.hints.push_back(StrCat("“", owner, "” says whose figure it is, one row each"));
}

}  // namespace ks::answer::internal
