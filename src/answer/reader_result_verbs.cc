// The verb of a result said before an exact figure the rows are kept to: "how many nations won
// only 1 bronze medal", "who scored exactly 25 points". The figure's condition is read already;
// the verb only says how the figure was come by, and the one thing it counts after a single one
// ("1 bronze medal") is what the figure counts. A negated verb ("did not win 1 gold") asks for
// other rows and stays unread, and so does a verb with anything else between it and the figure.
#include <re2/re2.h>

#include <algorithm>
#include <string_view>

#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True when a filter keeps the rows to exactly one number of the figure's column; sets `one`
// when that number is 1.
bool ExactFigureKept(const Road& road, const Road::Figure& figure, bool& one) {
  const std::vector<Filter>& filters = road.out.choices.filters;
  return std::any_of(filters.begin(), filters.end(), [&](const Filter& filter) {
    if (filter.column != figure.column || filter.op != "=" || filter.values.size() != 1 ||
        !filter.values.front().is_number()) {
      return false;
    }
    one = filter.values.front().get<double>() == 1;
    return true;
  });
}

// True when a negation stands in the two words before `at` ("did not score", "never won").
bool NegatedBefore(const Road& road, size_t at) {
  static const RE2 kNegation(R"((?:\bnot|\bnever|\bno|n't)\s+(?:[a-z]+\s+)?$)");
  return RE2::PartialMatch(re2::StringPiece(road.lowered.data(), at), kNegation);
}

// Takes the free word in [start, end).
void TakeFree(Road& road, size_t start, size_t end) {
  if (road.Free(start, end)) road.Take(start, end);
}

// Takes the one thing a single figure counts, said right after it ("1 gold medal").
void TakeSingleUnit(Road& road, const Road::Figure& figure) {
  static const RE2 kUnit(
      R"(^\s+(medal|point|goal|title|win|victory|game|match|race|run|try|touchdown|award|)"
      R"(trophy|cup|prize|championship|pole|podium|lap)\b)");
  re2::StringPiece unit;
  if (!RE2::PartialMatch(re2::StringPiece(road.lowered).substr(figure.end), kUnit, &unit)) return;
  const size_t start = road.OffsetOf(unit);
  if (!road.Free(start, start + unit.size())) return;
  road.Take(start, start + unit.size());
  road.out.hints.push_back(
      StrCat("“", road.question.substr(start, unit.size()), "” is what the figure counts"));
}

}  // namespace

void ReadResultVerbsBeforeExactFigures(Road& road) {
  // The verb, then only the words of an exact amount ("only 1", "exactly 25", "just 3").
  static const RE2 kVerbBefore(
      R"(\b(won|win|wins|scored|score|scores|earned|earn|earns|got|get|gets|received|receive|)"
      R"(gained|gain|collected|took\s+home)\s+(?:(?:only|exactly|just|precisely)\s+)?)"
      R"((?:[0-9][0-9.,]*\s+)?$)");
  for (const Road::Figure& figure : road.figures) {
    bool one = false;
    if (figure.start > road.lowered.size() || !ExactFigureKept(road, figure, one)) continue;
    re2::StringPiece verb;
    if (!RE2::PartialMatch(re2::StringPiece(road.lowered.data(), figure.start), kVerbBefore,
                           &verb)) {
      continue;
    }
    const size_t start = road.OffsetOf(verb);
    if (NegatedBefore(road, start)) continue;
    TakeFree(road, start, start + verb.size());
    if (one) TakeSingleUnit(road, figure);
  }
}

}  // namespace ks::answer::internal
