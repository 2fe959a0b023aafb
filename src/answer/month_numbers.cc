/*
 * Recognizes columns that hold a month, a day of the month or a year as a bare number, and turns a
 * month number into its name. A column has to pass on its name, its type and its values together,
 * since a name such as "day" proves little alone. The table-wide lookups hand these tests to
 * OnlyColumnWhere.
 */
#include "answer/month_numbers.h"

#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/numbers.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "answer/check.h"
#include "answer/reader_road.h"
#include "answer/text_date_forms.h"

namespace ks::answer {
namespace {

constexpr int64_t kMonthsInYear = 12;
constexpr int64_t kMostDaysInMonth = 31;

// True for a type that holds whole numbers; an unknown type is not held against the column.
bool WholeNumbers(const VColumn& column) {
  return column.db_type.empty() || absl::StrContains(absl::AsciiStrToLower(column.db_type), "int");
}

// True when the column holds whole numbers of few enough values, every sample within 1 to `most`.
bool NumbersUpTo(const VColumn& column, int64_t most) {
  if (column.hidden || column.kind != "number" || !WholeNumbers(column)) return false;
  // A count of zero or less gives nothing to judge by, and a 13th different value cannot be a
  // month.
  if (column.distinct <= 0 || column.distinct > most) return false;
  // One cell that does not parse or falls out of range refuses the whole column. With no samples
  // this holds trivially, leaving name, type and count to decide.
  return std::all_of(column.samples.begin(), column.samples.end(), [&](const std::string& cell) {
    int64_t number = 0;
    return absl::SimpleAtoi(cell, &number) && number >= 1 && number <= most;
  });
}

}  // namespace

bool HoldsMonthNumbers(const VColumn& column) {
  static constexpr std::array<std::string_view, 4> kNames = {"month", "mon", "mo", "mth"};
  // The words are compared whole, so a column whose words are "birth month" does not match.
  return std::find(kNames.begin(), kNames.end(), column.words) != kNames.end() &&
         NumbersUpTo(column, kMonthsInYear);
}

bool HoldsDayOfMonthNumbers(const VColumn& column) {
  static constexpr std::array<std::string_view, 6> kNames = {
      "day", "dy", "dom", "day of month", "date of month", "day of the month"};
  return std::find(kNames.begin(), kNames.end(), column.words) != kNames.end() &&
         NumbersUpTo(column, kMostDaysInMonth);
}

const VColumn* MonthNumberColumn(const VTable& table) {
  return internal::OnlyColumnWhere(table, HoldsMonthNumbers);
}

const VColumn* DayOfMonthNumberColumn(const VTable& table) {
  return internal::OnlyColumnWhere(table, HoldsDayOfMonthNumbers);
}

const VColumn* YearNumberColumn(const VTable& table) {
  // Unlike months and days, years have no cap on different values here; YearNumber judges the
  // column instead.
  return internal::OnlyColumnWhere(table, [](const VColumn& column) {
    return (column.words == "year" || column.words == "yr") && WholeNumbers(column) &&
           YearNumber(column);
  });
}

std::optional<std::string> MonthNameOf(int month) {
  // Checked first, so that only 1 to 12 reaches MonthAsWritten.
  if (month < 1 || month > kMonthsInYear) return std::nullopt;
  std::string name = MonthAsWritten(month, "%B");
  name[0] = absl::ascii_toupper(static_cast<unsigned char>(name[0]));
  return name;
}

}  // namespace ks::answer
