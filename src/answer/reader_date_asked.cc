// "Which date had the highest total revenue": the date asked for among the ranked is a day of the
// table's date, as "which day" is. Only at the opening of a ranking over a table with a date;
// "what date did the order ship" asks for a cell and is left to the look-ups.
#include <re2/re2.h>

#include "answer/check.h"
#include "answer/reader_road.h"

namespace ks::answer::internal {

void ReadDateAsked(Road& road, const VTable* table) {
  const Parsed& out = road.out;
  if (table == nullptr || !road.grain.empty() || !out.wants_rank || out.wants_change ||
      out.wants_share || !out.shortcut.empty() || out.choices.compare) {
    return;
  }
  static const RE2 kDateAsked(R"(^\s*(?:on\s+)?(?:which|what)\s+(date)\b)");
  re2::StringPiece word;
  if (!RE2::PartialMatch(road.lowered, kDateAsked, &word)) return;
  const size_t start = road.OffsetOf(word);
  const size_t end = start + word.size();
  const VColumn* date = DefaultDate(road.vocab, *table);
  if (date == nullptr || date->kind != "date" || !road.Free(start, end)) return;
  road.grain = "day";
  road.grain_asked = true;
  road.grain_at = start;
  road.grain_end = end;
  road.Take(start, end);
}

}  // namespace ks::answer::internal
