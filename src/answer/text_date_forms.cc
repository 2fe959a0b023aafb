#include "answer/text_date_forms.h"

#include <absl/strings/ascii.h>

#include <algorithm>
#include <array>

#include "answer/ascii.h"

namespace ks::answer {
namespace {

// The forms, tried in this order. Each holds a four-digit year and either names its month in
// words or starts with the year and writes year, month and day apart with slashes: a form of
// numbers only in another order could be a code or a score, and one without a year reads no
// year. A time of day after the date is read and left out of the day.
constexpr std::array<std::string_view, 11> kForms = {
    "%b %d %Y", "%b %d, %Y", "%B %d %Y", "%B %d, %Y",      "%d %b %Y",          "%d %B %Y",
    "%d-%b-%Y", "%d-%B-%Y",  "%Y/%m/%d", "%Y/%m/%d %H:%M", "%Y/%m/%d %H:%M:%S",
};

// Days and months without a year ("October 3", "3 Mar"): they name a month, never a year.
constexpr std::array<std::string_view, 4> kYearlessForms = {"%B %d", "%b %d", "%d %B", "%d %b"};

constexpr std::array<std::string_view, 12> kMonths = {
    "january", "february", "march",     "april",   "may",      "june",
    "july",    "august",   "september", "october", "november", "december"};

constexpr int kFirstYear = 1700;
constexpr int kLastYear = 2200;

int DaysIn(int year, int month) {
  constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

bool Digit(char c) { return c >= '0' && c <= '9'; }

// Reads one month name at `at`: the three-letter abbreviation (`full` false) or the whole name;
// returns its number 1-12, or 0.
int ReadMonth(std::string_view text, size_t& at, bool full) {
  for (size_t index = 0; index < kMonths.size(); ++index) {
    const std::string_view name = full ? kMonths[index] : kMonths[index].substr(0, 3);
    if (text.size() - at < name.size()) continue;
    const size_t end = at + name.size();
    // The word must end here: "Mar" does not read the start of "March".
    if (end < text.size() && absl::ascii_isalpha(static_cast<unsigned char>(text[end]))) continue;
    if (!EqualFold(text.substr(at, name.size()), name)) continue;
    at = end;
    return static_cast<int>(index) + 1;
  }
  return 0;
}

// Reads `count` digits at most (at least `fewest`) at `at`; -1 when there are too few.
int ReadNumber(std::string_view text, size_t& at, size_t fewest, size_t count) {
  int value = 0;
  size_t read = 0;
  while (read < count && at < text.size() && Digit(text[at])) {
    value = value * 10 + (text[at] - '0');
    ++at;
    ++read;
  }
  if (read < fewest || (at < text.size() && Digit(text[at]))) return -1;
  return value;
}

// True when the whole text reads as a real date in `form`.
bool Reads(std::string_view text, std::string_view form) {
  int day = -1, month = 0, year = -1;
  size_t at = 0;
  for (size_t index = 0; index < form.size(); ++index) {
    if (form[index] != '%' || index + 1 == form.size()) {
      if (at >= text.size() || text[at] != form[index]) return false;
      ++at;
      continue;
    }
    const char directive = form[++index];
    if (directive == 'b' || directive == 'B') {
      month = ReadMonth(text, at, directive == 'B');
      if (month == 0) return false;
    } else if (directive == 'd') {
      day = ReadNumber(text, at, 1, 2);
    } else if (directive == 'Y') {
      year = ReadNumber(text, at, 4, 4);
    } else if (directive == 'm') {
      month = std::max(ReadNumber(text, at, 1, 2), 0);
      if (month > 12) return false;
    } else if (directive == 'H' || directive == 'M' || directive == 'S') {
      const int part = ReadNumber(text, at, 2, 2);
      if (part < 0 || part > (directive == 'H' ? 23 : 59)) return false;
    } else {
      return false;
    }
  }
  if (at != text.size() || month == 0 || day < 1) return false;
  // Without a year, 29 February is a day some year has.
  if (year == -1 && form.find("%Y") == std::string_view::npos) return day <= DaysIn(2000, month);
  return year >= kFirstYear && year <= kLastYear && day <= DaysIn(year, month);
}

template <size_t N>
std::string_view FirstFormOfAll(const std::array<std::string_view, N>& forms,
                                const std::vector<std::string>& values) {
  if (values.size() < 2) return {};
  for (const std::string_view form : forms) {
    if (std::all_of(values.begin(), values.end(),
                    [&](const std::string& value) { return Reads(value, form); })) {
      return form;
    }
  }
  return {};
}

}  // namespace

std::string_view TextDateForm(const std::vector<std::string>& values) {
  return FirstFormOfAll(kForms, values);
}

std::string_view YearlessDateForm(const std::vector<std::string>& values) {
  return FirstFormOfAll(kYearlessForms, values);
}

std::optional<int> MonthNamed(std::string_view word) {
  for (size_t index = 0; index < kMonths.size(); ++index) {
    if (EqualFold(word, kMonths[index]) || EqualFold(word, kMonths[index].substr(0, 3))) {
      return static_cast<int>(index) + 1;
    }
  }
  return std::nullopt;
}

std::vector<MonthWord> MonthWords(std::string_view text) {
  const auto letter = [](char c) { return absl::ascii_isalpha(static_cast<unsigned char>(c)); };
  std::vector<MonthWord> words;
  for (size_t at = 0; at < text.size();) {
    if (!letter(text[at])) {
      ++at;
      continue;
    }
    size_t end = at;
    while (end < text.size() && letter(text[end])) ++end;
    if (const std::optional<int> month = MonthNamed(text.substr(at, end - at))) {
      words.push_back({at, end, *month});
    }
    at = end;
  }
  return words;
}

std::string MonthAsWritten(int month, std::string_view form) {
  const std::string_view name = kMonths[month - 1];
  return std::string(form.find("%B") != std::string_view::npos ? name : name.substr(0, 3));
}

std::optional<std::string_view> KnownTextDateForm(std::string_view form) {
  for (const std::string_view known : kForms) {
    if (known == form) return known;
  }
  return std::nullopt;
}

}  // namespace ks::answer
