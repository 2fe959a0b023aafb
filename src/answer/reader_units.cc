// What a figure counts: "gold medals" over a Gold column, said with the verb that gets them
// ("how many gold medals did Japan win"). The words add nothing to the reading, so they are
// taken. A verb beside a figure with no such noun ("points scored") stays: it is often all that
// shows a reading missed how the figure is asked for.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

constexpr std::string_view kGettingVerbs =
    "won|win|wins|winning|earned|earn|received|receive|got|get|gained|gain|scored|score|"
    "collected|awarded";

bool Plural(std::string_view word) {
  return word.size() > 3 && word.ends_with('s') && !word.ends_with("ss");
}

size_t OffsetIn(const Road& road, re2::StringPiece part) {
  return static_cast<size_t>(part.data() - road.lowered.data());
}

// True when a negation stands in the two words before `at` ("did not score", "never won").
bool NegatedAt(const Road& road, size_t at) {
  static const RE2 kNegation(R"((?:\bnot|\bnever|\bno|n't)\s+(?:[a-z]+\s+)?$)");
  return RE2::PartialMatch(re2::StringPiece(road.lowered.data(), at), kNegation);
}

// Takes the verb when it is free and not negated; false otherwise.
bool TakeVerb(Road& road, re2::StringPiece verb) {
  const size_t start = OffsetIn(road, verb);
  if (!road.Free(start, start + verb.size()) || NegatedAt(road, start)) return false;
  road.Take(start, start + verb.size());
  return true;
}

// Takes the free plural noun right after `end`; false when none stands there.
bool TakeUnitAt(Road& road, size_t end) {
  static const RE2 kNext(R"(^[ \t]+([a-z]+)\b)");
  re2::StringPiece word;
  if (!RE2::PartialMatch(re2::StringPiece(road.lowered).substr(end), kNext, &word)) return false;
  const std::string_view unit(word.data(), word.size());
  const size_t start = OffsetIn(road, word);
  if (!Plural(unit) || IsStopWord(unit) || !road.Free(start, start + unit.size())) return false;
  road.Take(start, start + unit.size());
  road.out.hints.push_back(
      StrCat("“", road.question.substr(start, unit.size()), "” is what the figure counts"));
  return true;
}

// Takes the free getting verbs anywhere in the question.
void TakeGettingVerbs(Road& road) {
  static const RE2 kVerbs(StrCat(R"(\b()", kGettingVerbs, R"(|took\s+home)\b)"));
  re2::StringPiece rest(road.lowered);
  re2::StringPiece verb;
  while (RE2::FindAndConsume(&rest, kVerbs, &verb)) TakeVerb(road, verb);
}

}  // namespace

void ReadCountedUnits(Road& road) {
  // Two values set against each other ("which nation won more gold, Japan or Chile") are read
  // by their own steps, which leave what they are unsure of unread: the verb stays too, unless
  // one of them read the two rows.
  const std::vector<Filter>& filters = road.out.choices.filters;
  if (!road.two_rows_read && std::any_of(filters.begin(), filters.end(),
                                         [](const Filter& filter) { return filter.op == "in"; })) {
    return;
  }
  bool unit = false;
  for (const auto& figure : road.figures) unit = TakeUnitAt(road, figure.second) || unit;
  // A cell that says "Won" would have been read as a value already: here the verb only says the
  // counted things were won.
  if (unit) TakeGettingVerbs(road);
}

}  // namespace ks::answer::internal
