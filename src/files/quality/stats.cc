/*
 * Works out the figures a number or date column adds to its profile and keeps the per-row evidence
 * behind them. AddNumberStats and AddDateStats walk the rows marked in `reads`, write extremes,
 * counts and examples into the profile JSON, and end by moving their per-row results into
 * Internals under the column's name, where the month coverage check finds the dates. The text
 * patterns work on the trimmed cell, because a value already read as a number or date no longer
 * shows its leading zero or time of day.
 */
#include "files/quality/stats.h"

#include <re2/re2.h>

#include <cmath>
#include <cstdio>

#include "files/core/cell_text.h"
#include "files/core/number_forms.h"
#include "files/quality/unicode_classes.h"

namespace ks::files::quality {
namespace {

constexpr size_t kMaxExamples = 5;
// Bounds the serial before it is cast to an integer; casting a double too large for int64_t, or an
// infinity, is undefined behaviour.
constexpr double kMaxSerialDays = 3000000;
// Serials of 3 October 1954 and 8 April 2064: the range taken for dates.
constexpr double kMinSerial = 20000;
constexpr double kMaxSerial = 60000;
constexpr core::Date kOldDateLimit{1950, 1, 1};

// Needs a second digit right after the zero, so "007", "-05" and "(01" match while "0" and "0.5"
// do not. The static is compiled once, on the first call, and that initialisation is thread-safe.
const RE2& LeadingZeroPattern() {
  static const RE2 kPattern(R"(^\(?-?0\p{Nd})");
  return kPattern;
}

// After "+" and one digit come at least seven more digits, spaces, brackets or hyphens up to the
// end, so "+12345678" matches and a signed number such as "+5" or "+1234567" does not.
const RE2& LeadingPlusPattern() {
  static const RE2 kPattern(R"(^\+\p{Nd}[\p{Nd} ()-]{7,}$)");
  return kPattern;
}

const RE2& TimeOfDayPattern() {
  static const RE2 kPattern(R"(\p{Nd}{1,2}:\p{Nd}{2})");
  return kPattern;
}

bool Before(const core::Date& a, const core::Date& b) {
  if (a.y != b.y) return a.y < b.y;
  if (a.m != b.m) return a.m < b.m;
  return a.d < b.d;
}

std::string DateText(const core::Date& d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.y, d.m, d.d);
  return buf;
}

int64_t Count(const Mask& mask) {
  int64_t n = 0;
  for (bool b : mask) n += b ? 1 : 0;
  return n;
}

bool IsNameBound(std::u32string_view name, size_t pos) {
  return pos == 0 || pos >= name.size() || name[pos] == '_' || IsSpaceChar(name[pos]);
}

// "date" anywhere, or "dt"/"dob" as a whole word between "_", spaces and the
// ends, without regard to case.
bool NameSuggestsDate(std::string_view name) {
  // The lowered name is decoded to code points so that the word bounds below are tested on whole
  // characters and not on single bytes of a UTF-8 sequence.
  const std::string lower = LowerText(name);
  if (lower.find("date") != std::string::npos) return true;
  std::u32string chars;
  for (size_t pos = 0; pos < lower.size();) {
    size_t len;
    chars += ks::DecodeRune(std::string_view(lower).substr(pos), &len);
    pos += len;
  }
  for (std::u32string_view word : {std::u32string_view(U"dt"), std::u32string_view(U"dob")}) {
    // A hit inside another word does not end the search: in "width_dt" the "dt" at 2 fails the
    // bounds and the one at 6, after "_", passes.
    for (size_t at = chars.find(word); at != std::u32string::npos; at = chars.find(word, at + 1)) {
      const bool start_ok = at == 0 || IsNameBound(chars, at - 1);
      const size_t end = at + word.size();
      if (start_ok && (end == chars.size() || IsNameBound(chars, end))) return true;
    }
  }
  return false;
}

}  // namespace

std::optional<std::string> ExcelSerialToDate(double x) {
  // NaN needs its own test because both range comparisons below are false for it.
  if (std::isnan(x)) return std::nullopt;
  const double n = std::trunc(x);
  if (n < -kMaxSerialDays || n > kMaxSerialDays) return std::nullopt;
  // Day 0 is 1899-12-30, so 45292 gives 2024-01-01. With this base, serials from 61 (1 March 1900)
  // on agree with Excel, which counts a 29 February 1900 that did not exist.
  const int64_t days = core::DaysFromCivil(1899, 12, 30) + static_cast<int64_t>(n);
  const core::CivilDay day = core::CivilFromDays(days);
  // Still needed after the day limit, since 3,000,000 days is over 8,200 years and reaches past
  // year 9999; it also keeps the year to the four digits DateText pads to.
  if (day.year < 1 || day.year > 9999) return std::nullopt;
  return DateText({static_cast<int>(day.year), day.month, day.day});
}

bool HasLeadingPlus(std::string_view trimmed) {
  return trimmed.starts_with('+') && RE2::PartialMatch(trimmed, LeadingPlusPattern());
}

// Also true for a "+" telephone number, so the leading-zero mask can cover both kinds of text that
// a plain number would not preserve. A change to either pattern's first character must be made in
// the list below too.
bool HasLeadingZero(std::string_view trimmed) {
  // Both patterns need one of these first characters; most cells have none.
  if (trimmed.empty() || std::string_view("(-0+").find(trimmed[0]) == std::string_view::npos)
    return false;
  return RE2::PartialMatch(trimmed, LeadingZeroPattern()) || HasLeadingPlus(trimmed);
}

// `values` must be at least as long as `mask`, since only the mask's length is checked. The scan
// stops as soon as five examples are found.
nlohmann::json MaskExamples(const Mask& mask, std::span<const std::string_view> values) {
  nlohmann::json out = nlohmann::json::array();
  for (size_t row = 0; row < mask.size() && out.size() < kMaxExamples; ++row) {
    if (mask[row]) out.push_back({{"row", row + 1}, {"value", std::string(values[row])}});
  }
  return out;
}

void AddNumberStats(nlohmann::json& profile, const std::string& name,
                    std::span<const std::string_view> trimmed, const Floats& readings,
                    std::string_view settled_type, const Mask& reads, const Mask& leading_zero,
                    Internals& internals) {
  const size_t n = trimmed.size();
  // Rows that do not read as numbers keep 0.0 with `ok` false, so users of the stored Floats must
  // test `ok` before taking a value.
  Floats numbers{std::vector<double>(n, 0.0), Mask(n, false)};
  std::vector<double> collected;
  for (size_t row = 0; row < n; ++row) {
    if (!reads[row]) continue;
    numbers.v[row] = readings.v[row];
    numbers.ok[row] = true;
    collected.push_back(readings.v[row]);
  }
  double min = 0, max = 0;
  int64_t negatives = 0, zeros = 0;
  for (size_t idx = 0; idx < collected.size(); ++idx) {
    const double x = collected[idx];
    // The first value seeds both extremes; starting from the 0 they are declared with would give a
    // column of 5 and 7 a minimum of 0.
    if (idx == 0 || x < min) min = x;
    if (idx == 0 || x > max) max = x;
    negatives += x < 0 ? 1 : 0;
    zeros += x == 0 ? 1 : 0;
  }
  profile["min"] = collected.empty() ? nlohmann::json(nullptr) : nlohmann::json(min);
  profile["max"] = collected.empty() ? nlohmann::json(nullptr) : nlohmann::json(max);
  profile["sum"] = FloatSum(collected);
  const auto mean = FloatMean(collected);
  profile["mean"] = mean ? nlohmann::json(*mean) : nlohmann::json(nullptr);
  profile["negatives"] = negatives;
  profile["zeros"] = zeros;
  profile["leading_zeros"] = Count(leading_zero);
  profile["leading_zero_examples"] = MaskExamples(leading_zero, trimmed);
  // As both extremes must lie in the range, one stray value such as 12 keeps the whole column from
  // being reported. A column "order_date" holding 45000 to 45300 qualifies; the same numbers under
  // "amount" do not.
  if (settled_type == "BIGINT" && !collected.empty() && min >= kMinSerial && max <= kMaxSerial &&
      NameSuggestsDate(name)) {
    profile["excel_serial"] = static_cast<int64_t>(collected.size());
    nlohmann::json examples = nlohmann::json::array();
    for (size_t row = 0; row < n && examples.size() < kMaxExamples; ++row) {
      if (!reads[row]) continue;
      // The cell's own text is parsed first and the column's reading is used when that fails.
      const double serial = core::TextFloat(trimmed[row]).value_or(readings.v[row]);
      examples.push_back({{"row", row + 1},
                          {"value", std::string(trimmed[row]) + " \u2192 " +
                                        ExcelSerialToDate(serial).value_or("")}});
    }
    profile["excel_serial_examples"] = std::move(examples);
  }
  internals.numbers[name] = std::move(numbers);
}

void AddDateStats(nlohmann::json& profile, const std::string& name,
                  std::span<const std::string_view> trimmed, const DateColumn& readings,
                  const Mask& reads, const core::Date& today, Internals& internals) {
  const size_t n = trimmed.size();
  Mask future(n, false), ancient(n, false), time_of_day(n, false);
  std::optional<core::Date> earliest, latest;
  for (size_t row = 0; row < n; ++row) {
    if (!reads[row]) continue;
    const core::Date& d = readings.dates.v[row];
    // Unset optionals take the first date read, and stay unset when no row reads as a date, which
    // becomes null in the profile.
    if (!earliest || Before(d, *earliest)) earliest = d;
    if (!latest || Before(*latest, d)) latest = d;
    // The pattern needs a colon; most dates have none.
    time_of_day[row] = trimmed[row].find(':') != std::string_view::npos &&
                       RE2::PartialMatch(trimmed[row], TimeOfDayPattern());
    // Both limits are strict: a date equal to `today` is not in the future, and 1950-01-01 is not
    // before 1950.
    future[row] = Before(today, d);
    ancient[row] = Before(d, kOldDateLimit);
  }
  profile["min"] = earliest ? nlohmann::json(DateText(*earliest)) : nlohmann::json(nullptr);
  profile["max"] = latest ? nlohmann::json(DateText(*latest)) : nlohmann::json(nullptr);
  profile["future"] = Count(future);
  profile["future_examples"] = MaskExamples(future, trimmed);
  profile["before_1950"] = Count(ancient);
  profile["before_1950_examples"] = MaskExamples(ancient, trimmed);
  profile["day_first_only"] = readings.order.day_first_only;
  profile["month_first_only"] = readings.order.month_first_only;
  profile["time_dropped"] = Count(time_of_day);
  profile["time_examples"] = MaskExamples(time_of_day, trimmed);
  // The date values are copied whole but paired with `reads`, so a row outside that mask may still
  // hold a date that must not be used.
  DateValues dates{readings.dates.v, reads};
  internals.dates[name] = std::move(dates);
  internals.date_order[name] = readings.order;
  // Moved last, because the counts and examples above still read these masks.
  internals.future[name] = std::move(future);
  internals.ancient[name] = std::move(ancient);
}

}  // namespace ks::files::quality
