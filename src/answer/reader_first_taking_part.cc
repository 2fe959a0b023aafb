// "What was the first competition this competitor competed in", "the last film she appeared
// in": once the edge word was read on the table's one time column (the rows' values ranked by it,
// or its earliest or latest value), a closing verb of taking part, with no more than the subject
// the whole table is the record of, says only that the row is one of that record. Taken only
// where the subject's words were read as that subject ("he", "this competitor") or none is
// said, and the verb is the one word no step read: any other word ("the first race Smith
// competed in", "Govinda's first film he appeared in") may name someone else.
#include <re2/re2.h>

#include "answer/check.h"
#include "answer/reader_road.h"
#include "answer/words.h"

namespace ks::answer::internal {
namespace {

// True when the reading takes the earliest or latest of a time column: its one figure, or the
// ranking of one column by it.
bool EdgeOfTimeRead(const Road& road, const VTable& table, bool earliest) {
  const Choices& choices = road.out.choices;
  if (choices.measures.size() != 1 || choices.measures.front().agg != (earliest ? "min" : "max")) {
    return false;
  }
  const VColumn* time = table.Column(choices.measures.front().column);
  if (time == nullptr || (time->kind != "date" && !YearNumber(*time))) return false;
  if (!choices.top) return choices.groupings.empty() && choices.output == "number";
  return choices.top->asc == earliest && choices.groupings.size() == 1;
}

}  // namespace

void TakeVerbOfTakingPartAtEdge(Road& road, const VTable* table) {
  if (table == nullptr) return;
  // "the last driver to finish the race", already read as the last row, keeps those that did.
  if (ReadLastToFinish(road, *table, /*keeps_file_order=*/false)) return;
  static const RE2 kTakingPart(
      R"(\b(first|earliest|last|latest)\s+([a-z]+(?:\s+[a-z]+)?)\s+(?:(?:that|which)\s+)?)"
      R"(((?:[a-z]+\s+){0,2}?)(?:(?:has|had|have)\s+)?(?:ever\s+)?)"
      R"((competed|appeared|performed|starred|raced|participated|featured|played|worked|)"
      R"(compete|appear|perform|star|race|participate|feature|play|work)(\s+(?:in|on|at))?)"
      R"(\s*[?.!]?\s*$)");
  re2::StringPiece edge, noun, subject, verb, preposition;
  if (!RE2::PartialMatch(road.lowered, kTakingPart, &edge, &noun, &subject, &verb, &preposition)) {
    return;
  }
  const size_t edge_at = road.OffsetOf(edge);
  const size_t noun_at = road.OffsetOf(noun);
  const size_t verb_at = road.OffsetOf(verb);
  // The edge word and the rows' noun were read; the verb is still free.
  if (road.Free(edge_at, edge_at + edge.size()) || road.Free(noun_at, noun_at + noun.size()) ||
      !road.Free(verb_at, verb_at + verb.size())) {
    return;
  }
  // The subject's words were read as the one the table is about, or none is said.
  static const RE2 kWord(R"(([a-z]+))");
  re2::StringPiece rest = subject, word;
  while (RE2::FindAndConsume(&rest, kWord, &word)) {
    const size_t at = road.OffsetOf(word);
    if (road.Free(at, at + word.size())) return;
  }
  if (!EdgeOfTimeRead(road, *table, edge == "first" || edge == "earliest")) return;
  // The verb is the one word left: another ("govinda's first film he appeared in") may name
  // whose record is asked, which a look-up of the cells could then read as something else.
  rest = re2::StringPiece(road.lowered);
  while (RE2::FindAndConsume(&rest, kWord, &word)) {
    const size_t at = road.OffsetOf(word);
    if (at == verb_at || !road.Free(at, at + word.size())) continue;
    if (!IsStopWord({word.data(), word.size()})) return;
  }
  road.Take(verb_at, verb_at + verb.size());
  if (!preposition.empty()) road.TakeIfFree(preposition);
}

}  // namespace ks::answer::internal
