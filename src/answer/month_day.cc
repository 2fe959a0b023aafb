/*
 * Converts between "MM-DD" text and a month and day pair, refusing on reading any day that no year
 * has.
 */
#include "answer/month_day.h"

#include <absl/strings/ascii.h>
#include <absl/strings/numbers.h>
#include <absl/strings/str_format.h>

#include <iterator>

namespace ks::answer {

std::optional<MonthDay> MonthDayOf(const nlohmann::json& value) {
  // Days of each month in a leap year, so that February 29 is a day of the year.
  constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  constexpr size_t kTextSize = 5;  // "MM-DD"
  if (!value.is_string()) return std::nullopt;
  const std::string& text = value.get_ref<const std::string&>();
  if (text.size() != kTextSize || text[2] != '-') return std::nullopt;
  MonthDay found;
  // The digit checks turn away a leading sign or space, which SimpleAtoi accepts: "+1-05" is
  // refused. The month's range is tested before it indexes kDays, so "13-01" stops there; "02-30"
  // fails against 29.
  if (!absl::SimpleAtoi(text.substr(0, 2), &found.month) ||
      !absl::SimpleAtoi(text.substr(3), &found.day) || !absl::ascii_isdigit(text[0]) ||
      !absl::ascii_isdigit(text[3]) || found.month < 1 ||
      found.month > static_cast<int>(std::size(kDays)) || found.day < 1 ||
      found.day > kDays[found.month - 1]) {
    return std::nullopt;
  }
  return found;
}

std::string MonthDayText(int month, int day) { return absl::StrFormat("%02d-%02d", month, day); }

}  // namespace ks::answer
