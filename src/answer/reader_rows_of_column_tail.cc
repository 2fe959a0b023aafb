// "What is the total number of conferences in Calcutta" over a column Place of Conference: the
// column holds the place of each conference, so the rows are the conferences and its noun, said
// after "of" in its name, counts them. Read so only where the different values of that column
// were counted while a condition keeps it to one value, whose count is always 1, and the noun
// follows the count words with nothing that asks for different ones ("how many different").
#include "answer/reader_rows_of_column_tail.h"

#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "answer/ascii.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The last word of a column named "<one or two words> of <word>" ("place of conference"); empty
// for any other name.
std::string TailAfterOf(const VColumn& column) {
  static const RE2 kOfTail(R"(^[a-z]+(?:\s+[a-z]+)?\s+of\s+([a-z]+)$)");
  std::string tail;
  if (!RE2::FullMatch(column.words, kOfTail, &tail)) return "";
  return tail;
}

bool KeptToOneValue(const Choices& choices, const std::string& column) {
  return std::any_of(choices.filters.begin(), choices.filters.end(), [&](const Filter& filter) {
    return filter.op == "=" && filter.values.size() == 1 && EqualFold(filter.column, column);
  });
}

}  // namespace

void CountRowsOfColumnTail(Road& road, const VTable* table) {
  Choices& choices = road.out.choices;
  if (table == nullptr || choices.measures.size() != 1 || !choices.groupings.empty() ||
      choices.top) {
    return;
  }
  Measure& measure = choices.measures.front();
  if (measure.agg != "count_distinct" || !measure.per.empty() || !measure.over.empty() ||
      !measure.grain.empty() || measure.measure_id != 0 ||
      !KeptToOneValue(choices, measure.column)) {
    return;
  }
  const VColumn* column = table->Column(measure.column);
  if (column == nullptr) return;
  const std::string tail = TailAfterOf(*column);
  if (tail.empty()) return;
  // Group 1: the noun right after the count words.
  static const RE2 kCounted(
      R"(\b(?:how\s+many|number\s+of|amount\s+of|count\s+of)\s+(?:the\s+)?([a-z]+)\b)");
  static const RE2 kDistinct(R"(\b(?:different|distinct|unique)\b)");
  re2::StringPiece noun;
  if (!RE2::PartialMatch(road.lowered, kCounted, &noun) ||
      RE2::PartialMatch(road.lowered, kDistinct) ||
      Singular(std::string_view(noun.data(), noun.size())) != tail) {
    return;
  }
  const std::string said(road.question.substr(road.OffsetOf(noun), noun.size()));
  measure.agg = "count";
  measure.column = "*";
  measure.name = StrCat("Number of ", Lower(said));
  road.out.hints.push_back(
      StrCat("“", said, "” are the rows, one ", tail, " each of ", column->name, ", counted"));
}

}  // namespace ks::answer::internal
