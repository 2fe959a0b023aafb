// "Who has the highest world rank", "which country has the highest ranking": a place counted
// from the top (a rank, a finishing place, a chart position) stands highest at its smallest
// number, so a ranking of rows or groups by such a place that the rank word read as its largest
// number is turned to its smallest ("highest", "best", "top"), and one read as its smallest to
// its largest ("lowest", "worst"). A word of quantity ("the most", "the biggest") says the
// number itself and is left as read, and so is a question with more than one rank word.
#include <re2/re2.h>

#include <algorithm>
#include <string>

#include "answer/check.h"
#include "answer/reader_road.h"
#include "answer/reader_standings.h"
#include "base/strings.h"

namespace ks::answer::internal {

void StandPlacesHighestAtSmallest(Road& road, const VTable* table) {
  Parsed& out = road.out;
  Choices& choices = out.choices;
  if (table == nullptr || !choices.top || choices.output != "ranking" ||
      choices.measures.size() != 1 || choices.compare || out.wants_share || out.wants_change) {
    return;
  }
  Measure& measure = choices.measures.front();
  const VColumn* place = table->Column(measure.column);
  if (place == nullptr || !CountsPlaces(*place)) return;
  // A total of places means nothing: it is ranked by its extreme place, as "max" or "min" is.
  const bool total = measure.agg == "sum" && !FiguresAddUp(*place);
  const bool largest = measure.agg == "max" || total;
  const bool smallest = measure.agg == "min" || total;
  if (!largest && !smallest) return;
  // A reading that already stood the place the right way up says so.
  const auto stood = [](const std::string& hint) {
    return hint.find("the smaller standing higher") != std::string::npos;
  };
  if (std::ranges::any_of(out.hints, stood)) return;
  const std::string said = OnlyRankWord(road.lowered);
  const bool best = said == "highest" || said == "best" || said == "top";
  const bool worst = said == "lowest" || said == "worst";
  // Only the literal reading of the word is turned: the largest number for "highest".
  const bool literal =
      (best && largest && !choices.top->asc) || (worst && smallest && choices.top->asc);
  if (!literal) return;
  measure.agg = best ? "min" : "max";
  choices.top->asc = best;
  out.rank_asc = best;
  out.hints.push_back(StrCat("the ", best ? "best " : "worst ", place->name, " is its ",
                             best ? "smallest" : "largest",
                             " figure, the smaller standing higher"));
}

}  // namespace ks::answer::internal
