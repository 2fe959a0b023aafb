// "What was the biggest job for women in 1900", "top 3 jobs in 1970": a ranking of groups that
// names no figure, over a table whose rows are tallies (job, sex, year, count). Each row stands
// for as many things as its count, so the groups are ranked by their counts added up; counting
// the rows would rank them by how many tallies they have.
#include <algorithm>
#include <string>
#include <string_view>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True when the grouping sorts the rows into kinds: a text column, or a year kept as a number.
bool GroupsIntoKinds(const VTable& table, const Grouping& grouping) {
  const VColumn* column = table.Column(grouping.column);
  if (column == nullptr || !grouping.grain.empty()) return false;
  return (column->kind == "text" && !column->personal) || YearNumber(*column);
}

// True when the grouped column was named in the singular ("the biggest job"): one group is asked.
bool NamedInTheSingular(const Road& road, const Grouping& grouping) {
  const auto at = road.out.group_at.find(grouping.column);
  if (at == road.out.group_at.end() || at->second >= road.lowered.size()) return false;
  const std::string_view rest = std::string_view(road.lowered).substr(at->second);
  const size_t end = std::min(rest.find_first_of(" ?.!,"), rest.size());
  const std::string_view word = rest.substr(0, end);
  return !word.empty() && Singular(word) == word;
}

}  // namespace

void ReadGroupsRankedByCounts(Road& road, const VTable* table) {
  Parsed& out = road.out;
  Choices& choices = out.choices;
  if (table == nullptr || choices.output != "ranking" || !out.wants_rank ||
      !choices.measures.empty() || choices.groupings.size() != 1 || !out.shortcut.empty() ||
      out.wants_share || out.wants_change || choices.compare) {
    return;
  }
  const Grouping& grouping = choices.groupings.front();
  const VColumn* count = CountColumn(*table);
  // "Which job appears the most" counts the rows themselves.
  if (count == nullptr || !GroupsIntoKinds(*table, grouping) ||
      EqualFold(grouping.column, count->name) || OccursWord(road)) {
    return;
  }
  if (!choices.top) {
    if (!NamedInTheSingular(road, grouping)) return;
    choices.top = Top{.n = 1, .asc = out.rank_asc, .from = "user"};
  }
  choices.measures = {Measure{.column = count->name, .agg = "sum", .from = "user"}};
  out.hints.push_back(
      StrCat("each ", grouping.column, " is ranked by its ", count->name, " added up"));
}

}  // namespace ks::answer::internal
