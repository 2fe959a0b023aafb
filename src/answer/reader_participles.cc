// A figure followed by the verb of how it came about: "miles driven", "units sold", "hours
// recorded", "energy consumed", "the balance held", and in the passive where the question asks
// for the figure itself ("how many miles were driven"). The verb says nothing the figure's name
// does not, so it is let go, but only from a short list: "games won" or "orders returned" name
// other figures than "games" or "orders", and stay unread. Elsewhere the passive may say which
// rows are meant ("the series in which the most points were earned"), and stays unread.
//
// "the highest level ever recorded", "the northernmost latitude reached by the red knot": a
// figure's one highest or lowest cell is what was reached or ever recorded, so the words are let
// go where the reading takes that cell. Said of a figure added up over groups ("the station with
// the highest reading ever recorded" read as each station's total), they ask for a single reading
// the total is not, and stay unread.
#include <re2/re2.h>

#include <algorithm>
#include <string>

#include "answer/reader_road.h"

namespace ks::answer::internal {
namespace {

// Takes "reached" or "ever recorded" right after a figure whose highest or lowest cell is read.
void TakeParticiplesOfExtremes(Road& road) {
  static const RE2 kEverOrReached(
      R"(^\)?\s+(?:ever\s+)?((?:reached|attained|recorded|reported|measured|registered|logged|observed))\b)");
  const Choices& choices = road.out.choices;
  for (const Road::Figure& figure : road.figures) {
    const bool extreme =
        std::any_of(choices.measures.begin(), choices.measures.end(), [&](const Measure& measure) {
          return measure.column == figure.column && (measure.agg == "max" || measure.agg == "min");
        });
    if (!extreme || figure.end > road.lowered.size()) continue;
    re2::StringPiece verb;
    const re2::StringPiece after(road.lowered.data() + figure.end,
                                 road.lowered.size() - figure.end);
    if (RE2::PartialMatch(after, kEverOrReached, &verb)) road.TakeIfFree(verb);
  }
}

}  // namespace

void TakeParticiplesAfterFigures(Road& road) {
  static const RE2 kParticiple(
      R"(^\)?\s+(driven|flown|travell?ed|walked|run|ridden|covered|recorded|reported|produced|generated|consumed|used|measured|registered|logged|observed|shipped|delivered|sold|made|spent|paid|earned|collected|raised|received|ordered|purchased|bought|held|listed|traded|quoted)\b)");
  TakeAfterMeasuredFigures(road, kParticiple);
  TakeParticiplesOfExtremes(road);
  static const RE2 kFigureAsked(R"(^\s*how\s+(?:many|much)\s)");
  static const RE2 kPassive(
      R"(^\)?\s+(?:were|was|are|is|have\s+been|has\s+been|had\s+been)\s+(driven|flown|travell?ed|)"
      R"(walked|ridden|covered|recorded|reported|produced|generated|consumed|used|measured|)"
      R"(registered|logged|observed|shipped|delivered|sold|made|spent|paid|earned|collected|raised|)"
      R"(received|ordered|purchased|bought|held|listed|traded|quoted)\b)");
  if (RE2::PartialMatch(road.lowered, kFigureAsked)) TakeAfterMeasuredFigures(road, kPassive);
}

void TakeAfterMeasuredFigures(Road& road, const RE2& after_figure) {
  const Choices& choices = road.out.choices;
  for (const Road::Figure& figure : road.figures) {
    const bool measured =
        std::any_of(choices.measures.begin(), choices.measures.end(),
                    [&](const Measure& measure) { return measure.column == figure.column; });
    if (!measured || figure.end > road.lowered.size()) continue;
    re2::StringPiece verb;
    const re2::StringPiece after(road.lowered.data() + figure.end,
                                 road.lowered.size() - figure.end);
    if (!RE2::PartialMatch(after, after_figure, &verb)) continue;
    road.TakeIfFree(verb);
  }
}

}  // namespace ks::answer::internal
