// "which quake was felt by the most people", "which show was watched by the fewest viewers": a
// figure named by the verb of what people did, ranked by "the most" or "the fewest" of them.
// The people are what the figure counts, so the word is let go once the ranking is read on the
// figure; said of any other figure ("sold by the most people" beside a column of units) the
// reading ranks by that figure all the same, which is why only a verb said in the passive right
// before "by" is read this way.
#include <re2/re2.h>

#include "answer/check.h"
#include "answer/reader_road.h"

namespace ks::answer::internal {

void TakePeopleOfMostFigure(Road& road, const VTable* table) {
  static const RE2 kByMostPeople(
      R"(^\s+by\s+the\s+(?:most|fewest|least|greatest\s+number\s+of)\s+(people|persons|individuals|viewers|visitors|users)\b)");
  static const RE2 kPassiveBefore(R"(\b(?:was|were|is|are|been|being|get|got)\s+$)");
  const Choices& choices = road.out.choices;
  if (table == nullptr || !choices.top || choices.measures.size() != 1) return;
  const Measure& measure = choices.measures.front();
  const VColumn* figure = table->Column(measure.column);
  if (figure == nullptr || figure->kind != "number" || !FiguresAddUp(*figure)) return;
  for (const Road::Figure& said : road.figures) {
    if (said.column != measure.column || said.end > road.lowered.size()) continue;
    if (!RE2::PartialMatch(re2::StringPiece(road.lowered.data(), said.start), kPassiveBefore)) {
      continue;
    }
    re2::StringPiece people;
    const re2::StringPiece after(road.lowered.data() + said.end, road.lowered.size() - said.end);
    if (RE2::PartialMatch(after, kByMostPeople, &people)) road.TakeIfFree(people);
  }
}

}  // namespace ks::answer::internal
