// A figure asked of each thing is one figure a thing: "what was the girth of each tree" lists
// the trees' girths. One figure over all the rows ("girth" added up) answers "what was the girth
// of all the trees" instead, and a figure made of the column the things are numbered by (a Tree
// of 1, 2, 3 added up) counts nothing.
#include "answer/reader_figure_of_each.h"

#include <re2/re2.h>

#include <algorithm>
#include <string>

#include "answer/reader_road.h"
#include "answer/words.h"

namespace ks::answer::internal {

bool FigureOfEachReadAsOne(const Road& road, const VTable* table) {
  static const RE2 kOfEach(
      R"(\b(?:of|for)\s+(?:each|every)\s+(?:single\s+|individual\s+)?([a-z]+)\b)");
  // "the average score of each game" is one figure over the games.
  static const RE2 kAverage(R"(\b(?:average|mean|avg|typical|per)\b)");
  if (table == nullptr) return false;
  const Choices& choices = road.out.choices;
  re2::StringPiece noun;
  if (choices.measures.empty() || !RE2::PartialMatch(road.lowered, kOfEach, &noun) ||
      RE2::PartialMatch(road.lowered, kAverage)) {
    return false;
  }
  if (choices.groupings.empty()) return true;
  const std::string thing = Singular(std::string_view(noun.data(), noun.size()));
  return std::any_of(choices.measures.begin(), choices.measures.end(), [&](const Measure& m) {
    const VColumn* column = table->Column(m.column);
    return column != nullptr && Singular(column->words) == thing;
  });
}

}  // namespace ks::answer::internal
