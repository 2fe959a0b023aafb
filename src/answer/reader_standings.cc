#include "answer/reader_standings.h"

#include <re2/re2.h>

#include <string>
#include <utility>

namespace ks::answer::internal {
namespace {

// Finds the words of `pattern` in the question; sets `found` (and its way) at each, and
// returns false when one asks the other way than one found before.
bool FindWay(const Road& road, const RE2& pattern, bool fewer, std::optional<Direction>& found) {
  re2::StringPiece rest(road.lowered), word;
  while (RE2::FindAndConsume(&rest, pattern, &word)) {
    if (found && found->fewer != fewer) return false;
    const size_t start = static_cast<size_t>(word.data() - road.lowered.data());
    found = Direction{.fewer = fewer, .start = start, .end = start + word.size()};
  }
  return true;
}

}  // namespace

bool CountsPlaces(const VColumn& column) {
  // The place word ends the name; a word before it may say the place is another one's.
  static const RE2 kPlace(
      R"(^(?:[a-z]+ ){0,3}(?:rank|ranking|place|placing|placement|position|pos|standing|finish)$)");
  static const RE2 kOther(
      R"(\b(previous|prev|last|change|changes|movement|diff|difference|grid|start|starting|seed|draw)\b)");
  if (column.kind != "number") return false;
  const std::string words = Words(column.name);
  return RE2::FullMatch(words, kPlace) && !RE2::PartialMatch(words, kOther);
}

const VColumn* PlaceColumn(const VTable& table) {
  const VColumn* found = nullptr;
  for (const VColumn& column : table.Columns()) {
    if (!CountsPlaces(column)) continue;
    if (found != nullptr) return nullptr;
    found = &column;
  }
  return found;
}

std::optional<std::pair<size_t, size_t>> PlaceVerb(const Road& road) {
  static const RE2 kVerb(
      R"(\b(place|places|placed|finish|finishes|finished|rank|ranks|ranked|fared|performed|)"
      R"((?:did|do|does)\s+(?:better|worse))\b)");
  re2::StringPiece rest(road.lowered), verb;
  while (RE2::FindAndConsume(&rest, kVerb, &verb)) {
    const size_t start = static_cast<size_t>(verb.data() - road.lowered.data());
    // "did better": the verb is "did"; "better" says the way.
    const size_t blank = verb.find(' ');
    const size_t end = start + (blank == re2::StringPiece::npos ? verb.size() : blank);
    if (road.Free(start, end)) return std::pair{start, end};
  }
  return std::nullopt;
}

std::optional<Direction> PlaceDirection(const Road& road) {
  static const RE2 kUp(R"(\b(higher|highest|better|best|above|ahead(?:\s+of)?)\b)");
  static const RE2 kDown(R"(\b(lower|lowest|worse|worst|below|behind)\b)");
  // "before" and "after" are places only in a finish ("finished before"), else times.
  static const RE2 kBefore(R"(\b(before)\b)");
  static const RE2 kAfter(R"(\b(after)\b)");
  // Of a place, "more" or "bigger" may mean the number or the standing: neither is sure.
  static const RE2 kQuantity(
      R"(\b(more|most|less|least|fewer|fewest|larger|largest|bigger|biggest|greater|greatest|smaller|smallest)\b)");
  if (RE2::PartialMatch(road.lowered, kQuantity)) return std::nullopt;
  std::optional<Direction> found;
  if (!FindWay(road, kUp, true, found) || !FindWay(road, kDown, false, found)) return std::nullopt;
  if (PlaceVerb(road) &&
      (!FindWay(road, kBefore, true, found) || !FindWay(road, kAfter, false, found))) {
    return std::nullopt;
  }
  return found;
}

}  // namespace ks::answer::internal
