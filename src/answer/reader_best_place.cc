// "Which film had the best rank": a place counts from the top, so its best is its smallest
// figure and its worst its largest. The plain superlative reading ranks "best" as the largest,
// which over a Rank column names the film at the bottom. Said with "highest" or "lowest" the
// way is not sure ("the highest rank" may be the top place or the largest number) and is left.
#include <re2/re2.h>

#include <string>

#include "answer/reader_road.h"
#include "answer/reader_standings.h"
#include "base/strings.h"

namespace ks::answer::internal {

void RankPlacesBestFirst(Road& road, const VTable* table) {
  Choices& choices = road.out.choices;
  if (table == nullptr || !choices.top || choices.measures.size() != 1) return;
  Measure& measure = choices.measures.front();
  if (measure.agg != "max" && measure.agg != "min") return;
  const VColumn* place = table->Column(measure.column);
  if (place == nullptr || !CountsPlaces(*place)) return;
  static const RE2 kBestOrWorst(R"(\b(best|worst)\b)");
  static const RE2 kOtherWay(
      R"(\b(?:highest|lowest|most|least|fewest|largest|smallest|biggest|greatest|top|bottom|)"
      R"(higher|lower|more|less|fewer)\b)");
  re2::StringPiece word;
  if (!RE2::PartialMatch(road.lowered, kBestOrWorst, &word) ||
      RE2::PartialMatch(road.lowered, kOtherWay)) {
    return;
  }
  const bool best = word == "best";
  if (choices.top->asc == best && measure.agg == (best ? "min" : "max")) return;
  measure.agg = best ? "min" : "max";
  choices.top->asc = best;
  road.out.rank_asc = best;
  road.out.hints.push_back(StrCat("the ", std::string(word.data(), word.size()), " ", place->name,
                                  " is its ", best ? "smallest" : "largest", " figure"));
}

}  // namespace ks::answer::internal
