// "What is the number of times the depot was Leeds": the times counted are the rows the
// conditions keep, so a grouping on a column those conditions already hold to named values is
// no breakdown asked; it was read from the column's name in "the depot was". Only a plain count of
// rows after "number of times" or "how many times" is changed; a ratio ("how many times more",
// "times larger") or a bound said with the value ("less than 5th") is left as read.
#include <re2/re2.h>

#include <algorithm>
#include <string>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True when a filter keeps or leaves out named values of `column` ("was Leeds", "was Leeds or
// Hull", "was not Leeds"): grouping by it again splits the count the question asks for.
bool HeldByValues(const Choices& choices, const std::string& column) {
  return std::any_of(choices.filters.begin(), choices.filters.end(), [&](const Filter& filter) {
    return (filter.op == "=" || filter.op == "!=" || filter.op == "in") && !filter.values.empty() &&
           EqualFold(filter.column, column);
  });
}

}  // namespace

void CountTimesOverHeldColumns(Road& road) {
  static const RE2 kTimesCounted(R"(\b(?:how\s+many|number\s+of|amount\s+of)\s+times\b)");
  // Words that make "times" a ratio or the value a bound: the reading is not surely a count.
  static const RE2 kNotPlainCount(
      R"(\btimes\s+(?:more|less|fewer|larger|bigger|greater|higher|smaller|as)\b|)"
      R"(\btimes\s+the\s+size\b|)"
      R"(\b(?:than|least|most|each|every|per|below|above|under|over)\b)");
  Choices& choices = road.out.choices;
  if (choices.groupings.empty() || choices.having || !RowsCountedOnly(choices)) return;
  if (!RE2::PartialMatch(road.lowered, kTimesCounted) ||
      RE2::PartialMatch(road.lowered, kNotPlainCount)) {
    return;
  }
  const bool all_held =
      std::all_of(choices.groupings.begin(), choices.groupings.end(),
                  [&](const Grouping& grouping) { return HeldByValues(choices, grouping.column); });
  if (!all_held) return;
  for (const Grouping& grouping : choices.groupings) {
    road.out.hints.push_back(
        StrCat("the times are the rows kept, not counted for each ", grouping.column));
  }
  choices.groupings.clear();
  choices.top.reset();
  choices.sort.reset();
  choices.output = "number";
}

}  // namespace ks::answer::internal
