// A decade or a century said of a column of years kept as text ("discovered in the 1800s" over
// a yearDiscovered that holds "1766" and "Ancient"): the cells written as a year of the span are
// those that begin with its first digits ("18" for the 1800s, "197" for the 1970s). Only where
// every cell sampled is a plain year or holds no digit at all, so that no other text begins so,
// or where the column is named as a year and too varied to sample.
#include <absl/strings/numbers.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer::internal {
namespace {

constexpr int kYearsPerDecade = 10;
constexpr int kYearsPerCentury = 100;
constexpr size_t kYearDigits = 4;

bool PlainYear(std::string_view cell) {
  return cell.size() == kYearDigits && PlainWholeNumber(cell);
}

bool NoDigit(std::string_view cell) {
  return std::none_of(cell.begin(), cell.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// True when the sampled cells are plain years, and the rest words without digits.
bool YearsOrWords(const VColumn& column) {
  size_t years = 0;
  for (const std::string& sample : column.samples) {
    const std::string_view cell = TrimSpace(sample);
    if (PlainYear(cell)) {
      ++years;
    } else if (!NoDigit(cell)) {
      return false;
    }
  }
  return years > 0;
}

// The year of a period's edge that falls on the first of January ("1800-01-01"); nullopt else.
std::optional<int> YearStart(std::string_view day) {
  int year = 0;
  if (day.size() != kYearDigits + 6 || day.substr(kYearDigits) != "-01-01" ||
      !absl::SimpleAtoi(ToAbsl(day.substr(0, kYearDigits)), &year)) {
    return std::nullopt;
  }
  return year;
}

// True for a text column named as a year ("yearDiscovered") that is too varied to sample.
bool UnsampledYearText(const VColumn& column) {
  if (!column.samples.empty()) return false;
  const std::string words = StrCat(" ", Words(column.name), " ");
  return Contains(words, " year ");
}

}  // namespace

bool NamedTextYears(const VColumn& column) {
  if (column.kind != "text" || column.personal || column.hidden) return false;
  const std::string words = StrCat(" ", Words(column.name), " ");
  return Contains(words, " year ") && (column.samples.empty() || YearsOrWords(column));
}

namespace {

// The table's one visible text column of years, sampled as years or words or named as a year.
const VColumn* TextYears(const VTable& table) {
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    if (column.hidden || column.personal || column.kind != "text" ||
        !(YearsOrWords(column) || UnsampledYearText(column))) {
      return false;
    }
    return true;
  });
}

}  // namespace

std::optional<Filter> YearSpanWithinText(const Period& period, const VTable& table,
                                         const VColumn*& year) {
  if (year != nullptr && year->kind != "text") return std::nullopt;
  const VColumn* column = year != nullptr ? year : TextYears(table);
  if (column == nullptr || !(YearsOrWords(*column) || UnsampledYearText(*column))) {
    return std::nullopt;
  }
  const std::optional<int> first = YearStart(period.start);
  const std::optional<int> after = YearStart(period.end);
  if (!first || !after) return std::nullopt;
  const int span = *after - *first;
  size_t digits = 0;
  if (span == kYearsPerCentury && *first % kYearsPerCentury == 0) {
    digits = 2;
  } else if (span == kYearsPerDecade && *first % kYearsPerDecade == 0) {
    digits = 3;
  } else {
    return std::nullopt;
  }
  const std::string text = std::to_string(*first);
  if (text.size() != kYearDigits) return std::nullopt;
  year = column;
  return Filter{.column = column->name,
                .op = "starts_with",
                .values = {text.substr(0, digits)},
                .from = "user"};
}

}  // namespace ks::answer::internal
