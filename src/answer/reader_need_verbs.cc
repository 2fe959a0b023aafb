// Verbs of needing or using before the most of a figure: "which bacteria needs the most
// penicillin", "which car uses the least fuel". The ranking of the rows by the figure is read
// already; the verb says no more than that the figure is what each one takes.
#include <re2/re2.h>

#include <string_view>

#include "answer/reader_road.h"

namespace ks::answer::internal {

void TakeNeedVerbBeforeMostFigure(Road& road) {
  static const RE2 kVerb(
      R"(\b((?:needs?|needed|requires?|required|uses?|used|consumes?|consumed))\s+)"
      R"((?:the\s+)?(?:most|least|fewest|highest|lowest|largest|smallest)\s+)");
  const Choices& choices = road.out.choices;
  if (choices.groupings.size() != 1 || !choices.top || choices.measures.size() != 1 ||
      choices.measures.front().column == "*") {
    return;
  }
  re2::StringPiece rest(road.lowered), verb;
  if (!RE2::FindAndConsume(&rest, kVerb, &verb)) return;
  const size_t start = road.OffsetOf(verb);
  const size_t figure_at = road.OffsetOf(rest);
  // Only where the ranked figure is named right after the rank word.
  bool ranked_figure_after = false;
  for (const Road::Figure& figure : road.figures) {
    ranked_figure_after |=
        figure.start == figure_at && figure.column == choices.measures.front().column;
  }
  if (ranked_figure_after && road.Free(start, start + verb.size())) {
    road.Take(start, start + verb.size());
  }
}

}  // namespace ks::answer::internal
