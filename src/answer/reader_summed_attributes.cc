// "cars from japan have how many cylinders": the rows' own noun said with "how many" before a
// figure each row has as one of a few values asks for that figure of each row, not its total
// over them. Adding the cylinders of every Japanese car up answers nothing asked; unless a word
// asks for a total, or a condition keeps one row alone, the reading is left unsure. Counts that
// differ from row to row ("how many employees do companies in Japan have") add up as asked.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// A figure each row has as one of a few values: at least this many rows for each value.
constexpr int64_t kRowsPerValue = 2;

// True when the words right before `at` ask how many ("how many", "the number of").
bool CountWordsRightBefore(const Road& road, size_t at) {
  static const RE2 kCountWords(R"((?:^|\W)(?:how\s+many|number\s+of)(?:\s+the)?\s+$)");
  return at <= road.lowered.size() &&
         RE2::PartialMatch(re2::StringPiece(road.lowered.data(), at), kCountWords);
}

// True when a plural noun the reading took as the table's rows was said ("cars", "flights").
bool RowsNamedInThePlural(const Road& road) {
  return std::any_of(road.row_nouns.begin(), road.row_nouns.end(), [&](const auto& span) {
    if (span.second <= span.first || span.second > road.lowered.size()) return false;
    const std::string_view said =
        std::string_view(road.lowered).substr(span.first, span.second - span.first);
    return said.ends_with('s') && !said.ends_with("ss");
  });
}

}  // namespace

bool SumsAnAttributeOfEachRow(const Road& road, const VTable& table) {
  static const RE2 kTotalAsked(
      R"(\b(?:total|totals|sum|summed|combined|altogether|overall|add(?:ed)?\s+up|in\s+all|)"
      R"(all\s+together|together|aggregate|cumulative)\b)");
  const Choices& choices = road.out.choices;
  if (choices.measures.size() != 1 || choices.measures.front().agg != "sum" ||
      !choices.groupings.empty() || RE2::PartialMatch(road.lowered, kTotalAsked) ||
      !RowsNamedInThePlural(road)) {
    return false;
  }
  const Measure& measure = choices.measures.front();
  const VColumn* column = table.Column(measure.column);
  // Each row's own count of a thing that repeats over the rows (4, 6 or 8 cylinders) is such a
  // figure; counts that differ row by row (the employees of each company) add up to a total.
  if (column == nullptr || column->kind != "number" || column->distinct <= 0 ||
      column->filled <= 0 || column->distinct * kRowsPerValue > column->filled) {
    return false;
  }
  // A condition that keeps one row ("the ford torino") leaves the row's own figure as its sum.
  const bool one_row =
      std::any_of(choices.filters.begin(), choices.filters.end(), [&](const Filter& filter) {
        const VColumn* kept = table.Column(filter.column);
        return filter.op == "=" && kept != nullptr && OneRowPerValue(table, *kept);
      });
  if (one_row) return false;
  return std::any_of(road.measure_at.begin(), road.measure_at.end(), [&](const auto& said) {
    return said.first == measure.column && CountWordsRightBefore(road, said.second);
  });
}

}  // namespace ks::answer::internal
