// A bound said of a year over a wide table that keeps its one figure in a column per year ("how
// many accounts took in more than $1,000,000 in FY2014", "which accounts had under 500 in 2016"):
// the year names the column the bound is on, as it names the figure asked where nothing else
// does. Only one bound, said with a number, where no figure was read for it otherwise. The file
// may keep its figures in thousands or millions with no word of it in the column's name, so the
// card says the bound was set against the cells as written.
#include <re2/re2.h>

#include <optional>
#include <string>
#include <string_view>

#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

struct YearBound {
  size_t start = 0;
  size_t end = 0;
  std::string op;
  double value = 0;
};

// The one free comparison and number of the question; nullopt when there is none or two.
std::optional<YearBound> OnlyBound(const Road& road) {
  static const RE2 kBound(
      R"(\b(more\s+than|greater\s+than|higher\s+than|larger\s+than|in\s+excess\s+of|over|)"
      R"(above|at\s+least|fewer\s+than|less\s+than|lower\s+than|under|below|at\s+most)\s+)"
      R"((?:[$]|\x{00a3}|\x{20ac})?(\d[\d,]*(?:\.\d+)?(?:\s+(?:thousand|million|billion))?)\b)");
  re2::StringPiece rest(road.lowered);
  re2::StringPiece comparison;
  re2::StringPiece number;
  std::optional<YearBound> found;
  while (RE2::FindAndConsume(&rest, kBound, &comparison, &number)) {
    YearBound bound{.start = road.OffsetOf(comparison)};
    bound.end = road.OffsetOf(number) + number.size();
    if (!road.Free(bound.start, bound.end)) continue;
    if (found) return std::nullopt;
    const std::optional<double> value = NumberOf(std::string_view(number.data(), number.size()));
    if (!value) return std::nullopt;
    bound.op = OperatorOf(std::string_view(comparison.data(), comparison.size()));
    bound.value = *value;
    found = bound;
  }
  return found;
}

// "took in", "brought in", "earned" before the bound say only how the money came.
void TakeGettingVerbBefore(Road& road, size_t at) {
  static const RE2 kVerb(
      R"(\b((?:took|take|takes|brought|bring|brings)\s+in|earned|received|collected|raised|)"
      R"(generated|got|gets|get|had|has|have)\s+$)");
  re2::StringPiece verb;
  if (RE2::PartialMatch(re2::StringPiece(road.lowered.data(), at), kVerb, &verb)) {
    road.TakeIfFree(verb);
  }
}

}  // namespace

void ReadBoundOnYearColumn(Road& road, const VTable* table) {
  Choices& choices = road.out.choices;
  if (table == nullptr || !road.figures.empty() || choices.having) return;
  // The bound keeps rows that are then counted or listed; a figure read otherwise is left alone.
  const bool counted =
      choices.measures.size() == 1 &&
      (choices.measures.front().agg == "count" || choices.measures.front().agg == "count_distinct");
  if (!choices.measures.empty() && !counted) return;
  const VColumn* column = YearColumnOfPeriod(road, *table);
  if (column == nullptr) return;
  const std::optional<YearBound> bound = OnlyBound(road);
  if (!bound) return;
  const size_t filters = choices.filters.size();
  TakeBound(road, *column, bound->op, bound->value, bound->start, bound->end);
  if (choices.filters.size() == filters) return;
  TakeGettingVerbBefore(road, bound->start);
  const Period& period = *choices.period;
  const std::string said = period.phrase.empty() ? period.label : period.phrase;
  road.out.hints.push_back(StrCat("“", said, "” is the column ", column->name));
  choices.notes.push_back(StrCat("“", road.question.substr(bound->start, bound->end - bound->start),
                                 "” is compared with ", column->name,
                                 " as the file writes it, in the file's own units"));
  choices.period.reset();
}

}  // namespace ks::answer::internal
