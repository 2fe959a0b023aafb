// "What was the last year Ravi was a role", "which was the last year the team won": over a table
// kept by a year column, "the last year" right after the opening asks for the latest of its years
// among the rows picked, not for the year before today, which the rows may not even reach. The
// period is let go of and its words given back, for the reading of the edge of the time column
// (ReadEdgeOfTime) to read them.
#include <re2/re2.h>

#include "answer/reader_road.h"

namespace ks::answer::internal {

bool LetGoOfLastYearAsked(Road& road) {
  static const RE2 kAsked(
      R"(^\s*(?:in\s+)?(?:what|which)\s+(?:is|was|were)\s+(the\s+last\s+year)\b\s+\S)");
  Choices& choices = road.out.choices;
  re2::StringPiece phrase;
  if (!choices.period || !choices.period->relative || choices.compare ||
      !RE2::PartialMatch(road.lowered, kAsked, &phrase)) {
    return false;
  }
  const size_t start = road.OffsetOf(phrase);
  const size_t end = start + phrase.size();
  for (const Found& found : road.out.periods) {
    if (!found.period || found.at != start || found.end != end ||
        found.period->phrase != choices.period->phrase) {
      continue;
    }
    choices.period.reset();
    road.Give(start, end);
    return true;
  }
  return false;
}

}  // namespace ks::answer::internal
