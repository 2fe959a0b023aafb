// The whole a share is taken of, kept to the rows that hold the figure the part is cut from:
// "what share of the countries with a figure have a life expectancy of at least 70" leaves the
// countries with no life expectancy out of the whole, where a plain share would count them as
// falling short. And the part of a figure's total that the things a condition keeps hold:
// "what percentage of the population lives in countries with an income above 20000" is one
// share, not each country's.
#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True when the words before "figure" say nothing, or end with a word of the column's name
// ("a life expectancy figure" for expectancy).
bool WordsNameFigure(std::string_view words, const VColumn& column) {
  const std::vector<std::string> said =
      absl::StrSplit(absl::string_view(words.data(), words.size()), ' ', absl::SkipEmpty());
  if (said.empty()) return true;
  const std::string name = AsciiLower(StrCat(column.name, " ", column.chat));
  const std::vector<std::string> own =
      absl::StrSplit(name, absl::ByAnyChar(" _-"), absl::SkipEmpty());
  return std::find(own.begin(), own.end(), said.back()) != own.end();
}

// True when the hit of `column` stands as "in|among <things> with|that|whose ...": the things
// the condition keeps, not groups asked for.
bool ThingsKeptAt(const Road& road, const std::vector<Hit>& accepted, const VColumn& column) {
  static const RE2 kBefore(R"((?:^|\s)(?:in|among|across|from|to)\s+(?:the\s+|all\s+)?$)");
  static const RE2 kAfter(R"(^\s+(?:with|that|which|whose|where|having|in)\b)");
  return std::any_of(accepted.begin(), accepted.end(), [&](const Hit& hit) {
    if (hit.term == nullptr || hit.term->kind != "column" || hit.term->col != &column) {
      return false;
    }
    const re2::StringPiece before(road.lowered.data(), hit.a);
    const re2::StringPiece after(road.lowered.data() + hit.b, road.lowered.size() - hit.b);
    return RE2::PartialMatch(before, kBefore) && RE2::PartialMatch(after, kAfter);
  });
}

}  // namespace

void ReadShareOfFigureByThings(Road& road, const VTable* table, const std::vector<Hit>& accepted) {
  static const RE2 kEach(R"(\b(?:each|every|per|by)\b)");
  Choices& choices = road.out.choices;
  if (table == nullptr || choices.output != "share" || !choices.share_of.empty() ||
      choices.measures.size() != 1 || choices.groupings.size() != 1 ||
      choices.filters.size() != 1 || choices.period || choices.compare || choices.top ||
      RE2::PartialMatch(road.lowered, kEach)) {
    return;
  }
  const Measure& measure = choices.measures.front();
  const VColumn* figure = table->Column(measure.column);
  const VColumn* things = table->Column(choices.groupings.front().column);
  const Filter& condition = choices.filters.front();
  const VColumn* kept_by = table->Column(condition.column);
  if (things == nullptr || things->kind != "text" || !choices.groupings.front().grain.empty() ||
      !ThingsKeptAt(road, accepted, *things)) {
    return;
  }
  // The things kept ask for one share; each thing's share of what they hold answers another.
  // A figure kept of things on many rows each may be kept on each row or on each thing's total.
  const bool by_value = kept_by != nullptr && kept_by->kind == "text" &&
                        (condition.op == "=" || condition.op == "in");
  const bool by_figure = kept_by != nullptr && kept_by->kind == "number" &&
                         condition.op != "is_null" && condition.op != "not_null" &&
                         EachOnItsOwnRow(*table, *things);
  if (measure.agg != "sum" || measure.measure_id != 0 || !measure.per.empty() ||
      !measure.over.empty() || figure == nullptr || !FiguresAddUp(*figure) || kept_by == things ||
      kept_by == figure || condition.from != "user" || !condition.figure_of.empty() ||
      !(by_value || by_figure)) {
    road.share_whole_unsure = true;
    return;
  }
  choices.share_of = {condition};
  choices.filters.clear();
  road.out.group_at.erase(things->name);
  choices.groupings.clear();
  road.out.hints.push_back(
      StrCat("the share is of ", figure->name, " that the ", things->name, " kept hold"));
}

void KeepShareToRowsWithFigure(Road& road, const VTable* table) {
  // "with a figure", "with a life expectancy value", "that report a figure", "having a value".
  static const RE2 kWithFigure(
      R"(\b((?:with|having|that\s+(?:have|has|report|reports|give|gives))\s+(?:a|an|any)\s+)"
      R"(((?:[a-z0-9-]+\s+){0,4}?)(?:figure|value|number|reading|entry))\b)");
  Choices& choices = road.out.choices;
  if (table == nullptr || (choices.output != "share" && !road.out.wants_share)) return;
  re2::StringPiece said, named;
  if (!RE2::PartialMatch(road.lowered, kWithFigure, &said, &named)) return;
  const Filter* part = choices.share_of.size() == 1 ? &choices.share_of.front() : nullptr;
  const VColumn* figure = part == nullptr ? nullptr : table->Column(part->column);
  // Rows said to hold a figure that is not the one part's own keep a whole this reading cannot
  // name surely.
  if (figure == nullptr || figure->kind != "number" || part->op == "is_null" ||
      part->op == "not_null" ||
      !WordsNameFigure(std::string_view(named.data(), named.size()), *figure)) {
    road.share_whole_unsure = true;
    return;
  }
  for (const Filter& filter : choices.filters) {
    if (EqualFold(filter.column, figure->name) && filter.op == "not_null") return;
  }
  choices.filters.push_back(Filter{.column = figure->name, .op = "not_null", .from = "user"});
  road.TakeIfFree(said);
  road.out.hints.push_back(StrCat("the share is of the rows that hold a value of ", figure->name));
}

}  // namespace ks::answer::internal
