// "What can an athlete's time be at most?": a bound with no figure after it asks for the edge
// of the figure itself (the largest or smallest it may be), which no reading here builds. Taken
// as filler, the question would be answered as if the bound were never said.
#include <re2/re2.h>

#include "answer/reader_road.h"

namespace ks::answer::internal {

bool BoundWithNoFigure(const Road& road) {
  static const RE2 kBound(R"(\bat\s+(?:most|least)\b)");
  // A number said after the bound, in digits or words, is the figure it bounds.
  static const RE2 kFigure(
      R"(\d|\b(?:one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve|thirteen|)"
      R"(fourteen|fifteen|sixteen|seventeen|eighteen|nineteen|twenty|thirty|forty|fifty|sixty|)"
      R"(seventy|eighty|ninety|hundred|thousand|million|billion|once|twice|dozen|a\s+few)\b)");
  re2::StringPiece rest(road.lowered);
  if (!RE2::FindAndConsume(&rest, kBound)) return false;
  return !RE2::PartialMatch(rest, kFigure);
}

}  // namespace ks::answer::internal
