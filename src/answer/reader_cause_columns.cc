// A table that keeps one count column per cause ("wounds", "disease", "other" deaths by month):
// "how many soldiers died of disease" asks for the disease column added up. The verb of dying or
// being hurt and the people said before it only say what that column counts, so once the column
// is the one figure read they are taken with it. Only right before the column's own name, after
// "of", "from", "by" or "due to", and only for a figure added up.
#include <re2/re2.h>

#include <string>
#include <string_view>

#include "answer/reader_road.h"
#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer::internal {

void TakeHarmVerbBeforeCause(Road& road, const VTable* table) {
  const Choices& choices = road.out.choices;
  if (table == nullptr || choices.measures.size() != 1 || choices.measures.front().agg != "sum") {
    return;
  }
  const VColumn* cause = table->Column(choices.measures.front().column);
  if (cause == nullptr || cause->kind != "number") return;
  // "how many soldiers died of", "number of people killed by": group 1 the people, group 2 the
  // verb with its preposition.
  static const RE2 kHarmed(
      R"(\b(?:how\s+many|number\s+of)\s+([a-z]{3,})\s+((?:died|were\s+killed|were\s+injured|)"
      R"(were\s+wounded|were\s+hurt|killed|injured)\s+(?:of|from|by|due\s+to))\s+$)");
  for (const auto& [start, end] : WordIndex(road.lowered, Words(cause->name))) {
    if (road.Free(start, end)) continue;  // the column's own words must be what was read
    re2::StringPiece people, verb;
    const re2::StringPiece before(road.lowered.data(), start);
    if (!RE2::PartialMatch(before, kHarmed, &people, &verb)) continue;
    const size_t people_at = road.OffsetOf(people);
    const size_t verb_at = road.OffsetOf(verb);
    if (!road.Free(people_at, people_at + people.size()) ||
        !road.Free(verb_at, verb_at + verb.size())) {
      continue;
    }
    road.Take(people_at, people_at + people.size());
    road.Take(verb_at, verb_at + verb.size());
    road.out.hints.push_back(StrCat("“", road.question.substr(people_at, start - people_at),
                                    "” says what ", cause->name, " counts"));
    return;
  }
}

}  // namespace ks::answer::internal
