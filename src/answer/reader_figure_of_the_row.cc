// One row's figure asked by its noun in the singular: "what was the distance of the flight from
// HNL to SFO" asks for the distance of one flight, never the sum over every flight the conditions
// keep. The reader cannot know how many rows those are, so it lists the figure's different values
// and the engine answers only when there is exactly one: the same route flown six times has one
// distance, but six delays, which leave the question unsure. Only a figure read as a sum is
// listed so; a figure read as an average keeps its reading.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "answer/check.h"
#include "answer/reader_road.h"
#include "answer/vocab.h"
#include "base/strings.h"

namespace ks::answer::internal {

void ReadFigureOfTheRow(Road& road, const VTable* table) {
  Choices& choices = road.out.choices;
  if (table == nullptr || choices.measures.size() != 1 || !choices.groupings.empty() ||
      choices.top.has_value() || choices.compare.has_value() || choices.having.has_value() ||
      choices.filters.empty() || !choices.columns.empty() || choices.output != "number" ||
      road.out.wants_share || road.out.wants_change || road.out.wants_trend ||
      road.out.wants_rank) {
    return;
  }
  const Measure& measure = choices.measures.front();
  const VColumn* figure = table->Column(measure.column);
  if (figure == nullptr || figure->kind != "number" || figure->hidden || figure->personal ||
      measure.agg != "sum" || !FiguresAddUp(*figure)) {
    return;
  }
  // Any word of adding up or of many rows asks for more than one row's figure.
  static const RE2 kMany(
      R"(\b(?:total|totals|sum|summed|average|averages|avg|mean|median|combined|overall|altogether|all|each|every|per|both|how\s+much|how\s+many)\b)");
  if (RE2::PartialMatch(road.lowered, kMany)) return;
  // "the distance of the flight ...": the figure, then the rows' noun in the singular after
  // "of the".
  static const RE2 kOfThe(R"(\b(?:of|for)\s+the\s+([a-z]+)\b)");
  re2::StringPiece rest(road.lowered), noun;
  bool one_row_said = false;
  while (!one_row_said && RE2::FindAndConsume(&rest, kOfThe, &noun)) {
    const size_t start = road.OffsetOf(noun);
    const size_t end = start + noun.size();
    const std::string_view said(noun.data(), noun.size());
    one_row_said = Singular(said) == said &&
                   std::any_of(road.row_nouns.begin(), road.row_nouns.end(), [&](const auto& span) {
                     return span.first == start && span.second == end;
                   });
  }
  if (!one_row_said) return;
  choices.measures.clear();
  choices.columns = {figure->name};
  choices.output = "list";
  road.out.one_value_asked = true;
  road.out.hints.push_back(StrCat(
      figure->name, " of one row is asked: it answers only when the rows picked hold one value"));
}

}  // namespace ks::answer::internal
