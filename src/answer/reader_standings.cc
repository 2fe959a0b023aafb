#include "answer/reader_standings.h"

#include <absl/strings/numbers.h>
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "answer/ascii.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// Finds the words of `pattern` in the question; sets `found` (and its way) at each, and
// returns false when one asks the other way than one found before.
bool FindWay(const Road& road, const RE2& pattern, bool fewer, std::optional<Direction>& found) {
  re2::StringPiece rest(road.lowered), word;
  while (RE2::FindAndConsume(&rest, pattern, &word)) {
    if (found && found->fewer != fewer) return false;
    const size_t start = road.OffsetOf(word);
    found = Direction{.fewer = fewer, .start = start, .end = start + word.size()};
  }
  return true;
}

}  // namespace

bool CountsPlaces(const VColumn& column) {
  return column.kind == "number" && NamedForPlaces(column.name);
}

bool NamedForPlaces(std::string_view name) {
  // The place word ends the name; a word before it may say the place is another one's. A
  // number under a chart ("UK chart", "Billboard 200 chart") or a peak is the place reached on it.
  static const RE2 kPlace(
      R"(^(?:[a-z0-9]+ ){0,3}(?:rank|ranking|place|placing|placement|position|pos|standing|)"
      R"(finish|chart|peak)$)");
  // "Weeks on chart" counts weeks, no place.
  static const RE2 kOther(
      R"(\b(previous|prev|last|change|changes|movement|diff|difference|grid|start|starting|seed|)"
      R"(draw|weeks|wks|days|months|years|times)\b)");
  const std::string words = Words(name);
  // Cheap test first: every column of every question passes here, and few names end so.
  constexpr std::string_view kEnds[] = {"rank",      "ranking",  "place", "placing",
                                        "placement", "position", "pos",   "standing",
                                        "finish",    "chart",    "peak"};
  if (std::none_of(std::begin(kEnds), std::end(kEnds),
                   [&](std::string_view end) { return std::string_view(words).ends_with(end); })) {
    return false;
  }
  return RE2::FullMatch(words, kPlace) && !RE2::PartialMatch(words, kOther);
}

const VColumn* PlaceColumn(const VTable& table) {
  return OnlyColumnWhere(table, [&](const VColumn& column) { return CountsPlaces(column); });
}

std::optional<std::pair<size_t, size_t>> PlaceVerb(const Road& road) {
  static const RE2 kVerb(
      R"(\b(place|places|placed|finish|finishes|finished|rank|ranks|ranked|fared|performed|)"
      R"((?:did|do|does)\s+(?:better|worse))\b)");
  re2::StringPiece rest(road.lowered), verb;
  while (RE2::FindAndConsume(&rest, kVerb, &verb)) {
    const size_t start = road.OffsetOf(verb);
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

void TakeFreeMatches(Road& road, const RE2& pattern) {
  re2::StringPiece rest(road.lowered), words;
  while (RE2::FindAndConsume(&rest, pattern, &words)) {
    road.TakeIfFree(words);
  }
}

void ReadPlaceBound(Road& road, const VTable* table) {
  // Group 1: the word before; 2: the place; 3: the word after.
  static const RE2 kBound(
      R"(\b(?:(at\s+least|no\s+worse\s+than|worse\s+than|lower\s+than|below|better\s+than|)"
      R"(higher\s+than|above)\s+)?(?:the\s+)?(\d{1,3})(?:st|nd|rd|th)\b(?:\s+(?:place|position)\b)?)"
      R"((?:\s+or\s+(better|higher|worse|lower)\b)?)");
  static const RE2 kPlaceWord(
      R"(\b(place|places|placed|position|positions|finish|finished|rank|ranked)\b)");
  const VColumn* place = table != nullptr ? PlaceColumn(*table) : nullptr;
  if (place == nullptr || !RE2::PartialMatch(road.lowered, kPlaceWord)) return;
  re2::StringPiece rest(road.lowered), before, number, after;
  std::optional<std::pair<size_t, size_t>> span;
  std::string op;
  int said = 0;
  while (RE2::FindAndConsume(&rest, kBound, &before, &number, &after)) {
    // A second place said ("3rd or 4th") leaves the bound open.
    if (span) return;
    const re2::StringPiece& first = before.empty() ? number : before;
    const size_t start = road.OffsetOf(first);
    span = std::pair{start, road.OffsetOf(rest)};
    if (!before.empty() && !after.empty()) return;
    const std::string word(before.empty() ? after : before);
    op = word == "at least" || word == "no worse than" || word == "better" || word == "higher"
             ? "<="
         : word == "worse than" || word == "lower than" || word == "below"   ? ">"
         : word == "better than" || word == "higher than" || word == "above" ? "<"
         : word == "worse" || word == "lower"                                ? ">="
                                                                             : "";
    if (!absl::SimpleAtoi(absl::string_view(number.data(), number.size()), &said)) return;
  }
  // A noun after the place says what is counted: "at least the 2nd round" is no place.
  static const RE2 kAfterPlace(
      R"(^\s*(?:$|[,.?!;]|(?:in|at|of|on|for|and|during|since|from|with|when|while|reached|achieved|)"
      R"(attained|overall)\b))");
  if (!span || op.empty() ||
      !RE2::PartialMatch(re2::StringPiece(road.lowered).substr(span->second), kAfterPlace)) {
    return;
  }
  // A place also named as the figure ("a place better than 4th") says more than a bound.
  for (const Measure& measure : road.out.choices.measures) {
    if (EqualFold(measure.column, place->name)) return;
  }
  std::vector<Filter>& filters = road.out.choices.filters;
  const auto on_place = [&](const Filter& filter) { return EqualFold(filter.column, place->name); };
  const auto found = std::find_if(filters.begin(), filters.end(), on_place);
  if (found == filters.end()) {
    // The place said must be free for this reading to own it.
    const size_t number_at = road.OffsetOf(number);
    if (!road.Free(number_at, number_at + number.size())) return;
    filters.push_back(Filter{.column = place->name, .op = op, .values = {said}, .from = "user"});
  } else {
    // The place was read as a place said exactly ("7th place" as 7); the words around it bound it.
    if (std::count_if(filters.begin(), filters.end(), on_place) != 1 || found->op != "=" ||
        found->values.size() != 1 || !found->values.front().is_number() ||
        found->values.front().get<double>() != said) {
      return;
    }
    found->op = op;
  }
  road.Take(span->first, span->second);
  if (const std::optional<std::pair<size_t, size_t>> verb = PlaceVerb(road)) {
    road.Take(verb->first, verb->second);
  }
  static const RE2 kReached(R"(\b(reached|achieved|attained)\b)");
  TakeFreeMatches(road, kReached);
  road.out.hints.push_back(StrCat("a place ", op, " ", said, " counts as that place or ",
                                  op.front() == '<' ? "better" : "worse"));
}

std::string OnlyRankWord(std::string_view lowered) {
  static const RE2 kRank(
      R"(\b(highest|best|top|lowest|worst|most|least|largest|smallest|biggest|greatest|fewest)\b)");
  re2::StringPiece rest(lowered.data(), lowered.size());
  re2::StringPiece word;
  std::string said;
  while (RE2::FindAndConsume(&rest, kRank, &word)) {
    if (!said.empty()) return "";
    said = std::string(word);
  }
  return said;
}

}  // namespace ks::answer::internal
