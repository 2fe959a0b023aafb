// What a figure counts: "gold medals" over a Gold column, said with the verb that gets them
// ("how many medals did Japan win"). The words add nothing to the reading, so they are taken.
#include <re2/re2.h>

#include <string>
#include <string_view>

#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

bool Plural(std::string_view word) {
  return word.size() > 3 && word.ends_with('s') && !word.ends_with("ss");
}

// Takes the free plural noun right after `end`; false when none stands there.
bool TakeUnitAt(Road& road, size_t end) {
  static const RE2 kNext(R"(^[ \t]+([a-z]+)\b)");
  re2::StringPiece word;
  if (!RE2::PartialMatch(re2::StringPiece(road.lowered).substr(end), kNext, &word)) return false;
  const std::string_view unit(word.data(), word.size());
  const size_t start = static_cast<size_t>(word.data() - road.lowered.data());
  if (!Plural(unit) || IsStopWord(unit) || !road.Free(start, start + unit.size())) return false;
  road.Take(start, start + unit.size());
  road.out.hints.push_back(
      StrCat("“", road.question.substr(start, unit.size()), "” is what the figure counts"));
  return true;
}

// Takes the free verbs of winning or getting.
void TakeGettingVerbs(Road& road) {
  static const RE2 kVerbs(
      R"(\b(won|win|wins|winning|earned|earn|received|receive|got|get|gained|gain|took\s+home)\b)");
  re2::StringPiece rest(road.lowered);
  re2::StringPiece verb;
  while (RE2::FindAndConsume(&rest, kVerbs, &verb)) {
    const size_t start = static_cast<size_t>(verb.data() - road.lowered.data());
    if (road.Free(start, start + verb.size())) road.Take(start, start + verb.size());
  }
}

}  // namespace

void ReadCountedUnits(Road& road) {
  bool taken = false;
  for (const size_t end : road.figure_ends) taken = TakeUnitAt(road, end) || taken;
  // A cell that says "Won" would have been read as a value already: here the verb only says the
  // counted things were won.
  if (taken) TakeGettingVerbs(road);
}

}  // namespace ks::answer::internal
