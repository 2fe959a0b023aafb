/*
 * Gives month and quarter cells a number to sort by, so that a series can follow the calendar
 * instead of the alphabet. Both cell readers are all or nothing: a column gets an order only if
 * its samples can cover its different values and each one reads as a distinct period. A separate
 * test recognizes month and quarter columns by their place beside a year.
 */
#include "answer/month_order.h"

#include <re2/re2.h>

#include <algorithm>
#include <optional>

#include "answer/ascii.h"
#include "answer/table_terms.h"
#include "answer/text_date_forms.h"
#include "base/text.h"

namespace ks::answer {

std::vector<std::pair<std::string, int>> MonthOfEachCell(const VColumn& column) {
  constexpr int64_t kMonthsInYear = 12;
  std::vector<std::pair<std::string, int>> cells;
  // Fewer samples than different values would leave some value without a place in the order.
  if (column.hidden || column.kind != "text" || column.distinct <= 0 ||
      column.distinct > kMonthsInYear ||
      static_cast<int64_t>(column.samples.size()) < column.distinct) {
    return cells;
  }
  for (const std::string& cell : column.samples) {
    const std::optional<int> month = MonthNamed(TrimSpace(cell));
    const bool seen = std::any_of(cells.begin(), cells.end(),
                                  [&](const auto& named) { return named.second == month; });
    // "Mar" and "March" both give 3, which leaves their order undecided, so the cells gathered so
    // far are dropped too.
    if (!month || seen) return {};
    // The cell is kept untrimmed, as the column holds it.
    cells.emplace_back(cell, *month);
  }
  return cells;
}

std::optional<QuarterLabel> ReadQuarterLabel(const std::string& cell) {
  static const RE2 kQuarterFirst(R"(\s*([Qq])([1-4])([ /-]?)(\d{4})\s*)");
  static const RE2 kYearFirst(R"(\s*(\d{4})([ /-]?)([Qq])([1-4])\s*)");
  QuarterLabel label;
  if (RE2::FullMatch(cell, kQuarterFirst, &label.letter, &label.quarter, &label.between,
                     &label.year)) {
    return label;
  }
  // The label starts out as quarter first, so this must be set before the other pattern is tried.
  label.quarter_first = false;
  if (RE2::FullMatch(cell, kYearFirst, &label.year, &label.between, &label.letter,
                     &label.quarter)) {
    return label;
  }
  return std::nullopt;
}

std::vector<std::pair<std::string, int>> QuarterOfEachCell(const VColumn& column) {
  constexpr int kQuartersInYear = 4;
  std::vector<std::pair<std::string, int>> cells;
  if (column.hidden || column.kind != "text" || column.distinct <= 0 ||
      static_cast<int64_t>(column.samples.size()) < column.distinct) {
    return cells;
  }
  for (const std::string& cell : column.samples) {
    const std::optional<QuarterLabel> label = ReadQuarterLabel(cell);
    if (!label) return {};
    // Quarters run on without a gap across years: Q4 2019 is 2019 * 4 + 3 = 8079 and Q1 2020 is
    // 8080.
    const int place = label->year * kQuartersInYear + label->quarter - 1;
    const bool seen = std::any_of(cells.begin(), cells.end(),
                                  [&](const auto& named) { return named.second == place; });
    // Two spellings of one quarter, "Q3 2019" and "2019-Q3", share the place 8078 and so empty the
    // result.
    if (seen) return {};
    cells.emplace_back(cell, place);
  }
  return cells;
}

bool KeptPartOfYear(const VTable& table, std::string_view column) {
  const auto named = [&](int index) {
    // A negative index means no such column and must not reach Columns().
    return index >= 0 && EqualFold(table.Columns()[index].name, column);
  };
  return named(KeptYearAndMonthColumns(table).month) ||
         named(KeptYearAndQuarterColumns(table).quarter);
}

}  // namespace ks::answer
