// "Everyone" in a total asked of all the rows ("the total runs everyone has all together",
// "the average age of everybody"): each row is one of those the total runs over, so the word
// keeps them all, which the reading already does.
#include "answer/reader_everyone_total.h"

#include <re2/re2.h>

#include <algorithm>

#include "base/strings.h"

namespace ks::answer::internal {

void TakeEveryoneOfTotal(Road& road) {
  const Choices& choices = road.out.choices;
  const bool over_all_rows = !choices.measures.empty() && choices.filters.empty() &&
                             choices.groupings.empty() && !choices.top && !choices.period &&
                             !choices.compare;
  const bool totals = std::all_of(
      choices.measures.begin(), choices.measures.end(),
      [](const Measure& measure) { return measure.agg == "sum" || measure.agg == "avg"; });
  if (!over_all_rows || !totals) return;
  // Group 1: the word; 2: the verb of having right after it, which says no more.
  static const RE2 kEveryone(R"(\b(everyone|everybody)\b(?:\s+(has|had|have))?)");
  re2::StringPiece rest(road.lowered), word, verb;
  while (RE2::FindAndConsume(&rest, kEveryone, &word, &verb)) {
    if (!road.Free(word)) continue;
    road.Take(word);
    if (!verb.empty()) road.TakeIfFree(verb);
    road.out.hints.push_back(
        StrCat("“", road.question.substr(road.OffsetOf(word), word.size()), "” keeps every row"));
  }
}

}  // namespace ks::answer::internal
