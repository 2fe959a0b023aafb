// Times said by their number over a table that keeps no dates: "day 21", "week 3" name the rows
// of that day in a whole-number column called so ("day"), or else in its one column called
// "time" counting from 0 or 1 (a chick weighed at time 0, 2, ... 21 is weighed "on day 21");
// "at 1004 days (old)" names the rows of that amount in the one such column called for the unit,
// for an age or for a time; "at time 21" names the rows of the column called "time". A table with
// dates reads its days as periods instead, and where two columns fit the words nothing is read.
#include <absl/strings/numbers.h>
#include <re2/re2.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/number_after_name.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// A visible column of whole numbers that are not years.
bool WholeNumbers(const VColumn& column) {
  return column.kind == "number" && !column.hidden && !column.personal && column.least &&
         column.most && std::floor(*column.least) == *column.least &&
         std::floor(*column.most) == *column.most && !YearNumber(column);
}

bool Holds(const VColumn& column, int64_t number) {
  const double value = static_cast<double>(number);
  return value >= *column.least && value <= *column.most;
}

// The column that `unit` ("day") names with `number` after it or, for an amount ("1004
// days"), before it: the one named for the unit, else the one named for time (for an amount
// also for age); a label's time column must count from 0 or 1. Null when none or two fit, or
// when the column named for the unit holds something else (weekday names, "Week 3" as text):
// the unit then means that column, which this reading cannot take.
const VColumn* ColumnOfUnit(const VTable& table, std::string_view unit, int64_t number,
                            bool amount) {
  const VColumn* named = nullptr;
  const VColumn* timed = nullptr;
  int named_count = 0;
  int timed_count = 0;
  const std::string plural = StrCat(unit, "s");
  for (const VColumn& column : table.Columns()) {
    const std::string words = Words(column.name);
    const std::string spaced = StrCat(" ", words, " ");
    const bool of_unit = words == unit || words == plural ||
                         (amount && (Contains(spaced, StrCat(" ", unit, " ")) ||
                                     Contains(spaced, StrCat(" ", plural, " "))));
    if (of_unit && !column.hidden && !WholeNumbers(column)) return nullptr;
    if (!WholeNumbers(column)) continue;
    if (of_unit) {
      named = &column;
      ++named_count;
      continue;
    }
    const bool from_start = *column.least == 0 || *column.least == 1;
    if (words == "time" ? (amount || from_start) : (amount && words == "age")) {
      timed = &column;
      ++timed_count;
    }
  }
  const VColumn* column =
      named_count > 0 ? (named_count == 1 ? named : nullptr) : (timed_count == 1 ? timed : nullptr);
  return column != nullptr && Holds(*column, number) ? column : nullptr;
}

// Keeps the rows of `number` in the column `unit` names, taking [start, end); false when
// nothing fits or a condition on the column stands already.
bool KeepTime(Road& road, const VTable& table, std::string_view unit, bool amount,
              re2::StringPiece digits, size_t start, size_t end) {
  int64_t number = 0;
  if (!absl::SimpleAtoi(absl::string_view(digits.data(), digits.size()), &number) ||
      !road.Free(start, end)) {
    return false;
  }
  const re2::StringPiece rest(road.lowered.data() + end, road.lowered.size() - end);
  if (RE2::PartialMatch(rest, NotOneValueAfter())) return false;
  const VColumn* column = ColumnOfUnit(table, unit, number, amount);
  if (column == nullptr || !KeepRowsHolding(road, *column, start, end, number,
                                            StrCat("is a condition on ", column->name))) {
    return false;
  }
  if (column->distinct < table.rows) road.labels_on_many_rows.push_back(column->name);
  return true;
}

}  // namespace

void ReadNumberedTimes(Road& road, const VTable* table) {
  if (table == nullptr || !table->DateColumns().empty()) return;
  // "Time" names a point only after "at" ("at time 21"): "the last time 2 teams drew" counts.
  static const RE2 kLabel(
      R"(\b(at\s+)?(day|week|month|hour|minute|time)\s+(?:(?:no\.?|number|#)\s*)?(\d{1,6})\b)");
  static const RE2 kAmount(
      R"(\b(at\s+(\d{1,6})\s+(day|week|month|year|hour|minute)s?(?:\s+old)?)\b)");
  re2::StringPiece rest(road.lowered);
  re2::StringPiece at, unit, digits, said;
  while (RE2::FindAndConsume(&rest, kLabel, &at, &unit, &digits)) {
    if (unit == "time" && at.empty()) continue;
    KeepTime(road, *table, std::string_view(unit.data(), unit.size()), /*amount=*/false, digits,
             road.OffsetOf(unit), road.OffsetOf(digits) + digits.size());
  }
  rest = re2::StringPiece(road.lowered);
  while (RE2::FindAndConsume(&rest, kAmount, &said, &digits, &unit)) {
    KeepTime(road, *table, std::string_view(unit.data(), unit.size()), /*amount=*/true, digits,
             road.OffsetOf(said), road.OffsetOf(said) + said.size());
  }
}

void SettleRowsOfNumberedLabels(Road& road) {
  const Choices& choices = road.out.choices;
  if (road.labels_on_many_rows.empty() || road.out.one_row_per || SaysHowRowsCombine(road)) {
    return;
  }
  // "the weight of each diet on day 21": the figure is of one row only where each group keeps
  // one; counted by the first grouping, which no finer grouping can hold more rows than.
  road.out.one_row_per = choices.groupings.empty()
                             ? Grouping{.column = road.labels_on_many_rows.front(), .from = "user"}
                             : choices.groupings.front();
}

}  // namespace ks::answer::internal
