// "What was the biggest job for women in 1900", "top 3 jobs in 1970": a ranking of groups that
// names no figure, over a table whose rows are tallies (job, sex, year, count). Each row stands
// for as many things as its count, so the groups are ranked by their counts added up; counting
// the rows would rank them by how many tallies they have.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

void ReadAverageOverRowsNoun(Road& road, const VTable* table) {
  // The average word, a word of the table's name read already (what its rows measure), then
  // "in", "of" or "for" right before the figure's own words.
  static const RE2 kAverageThen(R"(\b(average|mean)\s+([a-z]+)\s+(?:in|of|for)\s+$)");
  Choices& choices = road.out.choices;
  if (table == nullptr || choices.measures.size() != 1 || road.measure_at.size() != 1) return;
  Measure& measure = choices.measures.front();
  if (measure.agg != "sum" || measure.measure_id != 0 || !measure.per.empty() ||
      !measure.over.empty() || road.measure_at.front().first != measure.column) {
    return;
  }
  // "The average price of close" names a figure of the rows, not a thing they are kept for.
  const VColumn* column = table->Column(measure.column);
  if (column == nullptr || NameHoldsAFigureWord(*column)) return;
  const size_t figure_at = road.measure_at.front().second;
  re2::StringPiece average, between;
  if (!RE2::PartialMatch(re2::StringPiece(road.lowered.data(), figure_at), kAverageThen, &average,
                         &between)) {
    return;
  }
  const std::vector<std::string> name_words = TableNameWords(*table);
  if (std::find(name_words.begin(), name_words.end(),
                std::string(between.data(), between.size())) == name_words.end()) {
    return;
  }
  const ByteSpan average_span = road.SpanOf(average);
  const ByteSpan between_span = road.SpanOf(between);
  for (size_t at = between_span.start; at < between_span.end; ++at) {
    if (road.Free(at, at + 1)) return;
  }
  if (!road.Free(average_span.start, average_span.end)) return;
  road.Take(average_span.start, average_span.end);
  measure.agg = "avg";
  road.out.hints.push_back(StrCat("“", road.question.substr(average_span.start, average.size()),
                                  "” is said of ", measure.column));
}

bool FiguresListedAsGroups(const Road& road, const VTable* table) {
  // Only commas and "and" between two words of a list.
  static const RE2 kListJoin(R"(^\s*(?:,\s*(?:and\s+)?|and\s+|&\s*)$)");
  const Choices& choices = road.out.choices;
  if (table == nullptr || choices.measures.empty() || road.measure_at.empty()) return false;
  std::vector<std::pair<size_t, size_t>> figures;
  for (const Road::Figure& figure : road.figures) figures.emplace_back(figure.start, figure.end);
  for (const auto& [column, at] : road.measure_at) {
    const auto said = std::find_if(figures.begin(), figures.end(),
                                   [&, at = at](const auto& span) { return span.first == at; });
    if (said == figures.end()) figures.emplace_back(at, at + Words(column).size());
  }
  for (const Grouping& grouping : choices.groupings) {
    const VColumn* column = table->Column(grouping.column);
    const auto at = road.out.group_at.find(grouping.column);
    if (column == nullptr || column->kind != "number" || !grouping.grain.empty() ||
        at == road.out.group_at.end()) {
      continue;
    }
    for (const auto& [start, end] : figures) {
      if (end > at->second) continue;
      const std::string_view between = std::string_view(road.lowered).substr(end, at->second - end);
      if (RE2::FullMatch(re2::StringPiece(between.data(), between.size()), kListJoin)) return true;
    }
  }
  return false;
}

}  // namespace ks::answer::internal
