// "What was the last released album", "the first bridge built in the 1920s": once the edge word
// was read as the earliest (or latest) of the table's one time column, a verb of coming about
// said beside it ("released", "built") only says what that time is, and is taken with it.
#include <re2/re2.h>

#include <string_view>

#include "answer/reader_road.h"

namespace ks::answer::internal {
namespace {

// True when the reading takes the earliest (`earliest`) or latest value of `time`, alone or as
// the ranking of the rows by it.
bool EdgeOfTimeRead(const Road& road, const VColumn& time, bool earliest) {
  const Choices& choices = road.out.choices;
  if (choices.measures.size() != 1 || choices.measures[0].column != time.name ||
      choices.measures[0].agg != (earliest ? "min" : "max")) {
    return false;
  }
  if (!choices.top) return choices.groupings.empty();
  return choices.top->n == 1 && choices.top->asc == earliest && choices.groupings.size() == 1;
}

}  // namespace

void TakeComingAboutAtEdge(Road& road, const VTable* table) {
  const VColumn* time = table == nullptr ? nullptr : TimeColumn(*table);
  if (time == nullptr) return;
  // The edge word, up to three words (the rows' noun, "that was", "to be"), then the verb; or
  // the verb right after the edge word ("the last released album").
  static const RE2 kEdgeThenVerb(
      R"(\b(first|last|earliest|latest)\s+(?:[a-z]+\s+){0,3}?)"
      R"((released|issued|published|built|constructed|founded|established|opened|launched|)"
      R"(introduced|premiered|aired|recorded|produced|formed|made|completed)\b)");
  re2::StringPiece edge, verb;
  if (!RE2::PartialMatch(road.lowered, kEdgeThenVerb, &edge, &verb)) return;
  const size_t edge_at = road.OffsetOf(edge);
  const size_t verb_at = road.OffsetOf(verb);
  if (road.Free(edge_at, edge_at + edge.size()) || !road.Free(verb_at, verb_at + verb.size())) {
    return;
  }
  const bool earliest = edge == "first" || edge == "earliest";
  if (EdgeOfTimeRead(road, *time, earliest)) road.TakeIfFree(verb);
}

}  // namespace ks::answer::internal
