/*
 * Turns spreadsheet serial numbers and ISO 8601 cell texts into fixed texts, and tells from a
 * number format code whether it shows a date or an elapsed time. Serials are split into whole days
 * and a fraction, rebuilt as integer microseconds and checked for range before being written out.
 * ISO texts are matched by pattern, checked field by field, and end in the same writers. Floored
 * division keeps the time of day from going negative.
 */
#include "files/readers/xlsx/dates.h"

#include <absl/strings/ascii.h>
#include <absl/strings/str_format.h>
#include <re2/re2.h>

#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "base/errors.h"
#include "base/strings.h"

namespace ks::files::readers::xlsx {
namespace {

constexpr char kValueError[] = "#VALUE!";
constexpr int64_t kMillisPerDay = 86400000;

// Counting from 1899-12-30 puts serial 61 on 1900-03-01. Positive serials below 60 need one day
// more, which ExcelDate adds.
constexpr int64_t kDayZero1900 = DaysFromCivil(1899, 12, 30);
constexpr int64_t kDayZero1904 = DaysFromCivil(1904, 1, 1);
const int64_t kEarliest = 0;
const int64_t kLatest = DaysFromCivil(9999, 12, 31) * kMicrosPerDay + kMicrosPerDay - 1;

// Round half to even, as the default floating-point environment does.
double RoundEven(double x) { return std::nearbyint(x); }

int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  // C++ division truncates towards zero: -1 / 86400000000 is 0, and this step makes it -1, for
  // which FloorMod gives 86399999999.
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

int64_t FloorMod(int64_t a, int64_t b) { return a - FloorDiv(a, b) * b; }

// Appends v (not negative) in decimal, zero-padded to at least `width`.
void AppendDigits(std::string& out, int64_t v, int width) {
  char buf[24];
  int n = 0;
  do {
    buf[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0);
  while (n < width) buf[n++] = '0';
  while (n > 0) out += buf[--n];
}

bool IsLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int MonthDays(int64_t y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

const RE2& DateTimePattern() {
  // Every part is optional, so this matches the empty start of any text; only a non-empty group 1
  // (date) or 5 (time) means something was found.
  static const RE2 kRe(
      "^(([0-9]{4})-([0-9]{2})-([0-9]{2}))?T?(([0-9]{2}):([0-9]{2})(:([0-9]{2})"
      "(\\.[0-9]{1,3})?)?)?Z?");
  return kRe;
}

const RE2& DurationPattern() {
  static const RE2 kRe("^PT(([0-9]+)H)?(([0-9]+)M)?(([0-9]+(\\.[0-9]{1,3})?)S)?");
  return kRe;
}

double ReadFloat(const re2::StringPiece& s) {
  // strtod needs a terminating zero, which the view lacks, hence the copy. An absent group counts
  // as 0 in the duration sum.
  return s.empty() ? 0.0 : std::strtod(std::string(s.data(), s.size()).c_str(), nullptr);
}

int64_t ReadInt(const re2::StringPiece& s) {
  return std::strtoll(std::string(s.data(), s.size()).c_str(), nullptr, 10);
}

}  // namespace

bool IsDateFormat(std::string_view code) {
  std::string_view section = code.substr(0, code.find(';'));
  std::string filtered;
  filtered.reserve(section.size());
  size_t i = 0;
  while (i < section.size()) {
    char c = section[i];
    if (c == '"') {
      size_t close = section.find('"', i + 1);
      if (close != std::string_view::npos) {
        // A quoted literal is dropped, so the letters in 0 "days" do not count. If it is unclosed
        // or holds a line feed, its letters are examined like the rest.
        if (section.substr(i + 1, close - i - 1).find('\n') == std::string_view::npos) {
          i = close + 1;
          continue;
        }
      }
      filtered += c;
      ++i;
      continue;
    }
    if (c == '[') {
      std::string_view rest = section.substr(i + 1);
      bool elapsed = false;
      // Elapsed forms must survive the filter, since their h, m or s marks a time. Other closed
      // brackets go: left in, the d of [Red]0.00 would make a plain number a date.
      for (std::string_view form : {"h]", "hh]", "m]", "mm]", "s]", "ss]"}) {
        if (rest.substr(0, form.size()) == form) elapsed = true;
      }
      size_t close = section.find(']', i + 1);
      if (!elapsed && close != std::string_view::npos) {
        i = close + 1;
        continue;
      }
      filtered += c;
      ++i;
      continue;
    }
    filtered += c;
    ++i;
  }
  for (size_t k = 0; k < filtered.size(); ++k) {
    switch (filtered[k]) {
      case 'd':
      case 'm':
      case 'h':
      case 'y':
      case 's':
      case 'D':
      case 'M':
      case 'H':
      case 'Y':
      case 'S':
        // After an underscore or a backslash the letter is a spacer or a literal, so 0_d is no
        // date format.
        if (k == 0 || (filtered[k - 1] != '_' && filtered[k - 1] != '\\')) {
          return true;
        }
        break;
      default:
        break;
    }
  }
  return false;
}

bool IsTimedeltaFormat(std::string_view code) {
  std::string section = absl::AsciiStrToLower(ks::ToAbsl(code.substr(0, code.find(';'))));
  for (std::string_view form : {"[h]", "[hh]", "[m]", "[mm]", "[s]", "[ss]"}) {
    if (section.find(form) != std::string::npos) return true;
  }
  return false;
}

DivMod FloatDivmod(double x) {
  double r = std::fmod(x, 1.0);
  double w = x - r;
  if (r == 0) {
    r = 0.0;
  } else if (r < 0) {
    // For -1.25 the remainder is -0.25 and w is -1; moving one unit across gives 0.75 and -2.
    r += 1.0;
    w -= 1.0;
  }
  double whole;
  if (w == 0) {
    whole = std::copysign(0.0, x);
  } else {
    whole = std::floor(w);
    if (w - whole > 0.5) whole += 1.0;
  }
  return {whole, r};
}

std::string ExcelDate(bool whole, bool mac1904, double value) {
  if (!std::isfinite(value)) return kValueError;
  const int64_t day_zero = mac1904 ? kDayZero1904 : kDayZero1900;
  double days_f = value;
  double frac = 0.0;
  if (!whole) {
    DivMod dm = FloatDivmod(value);
    days_f = dm.whole;
    frac = dm.frac;
  }
  const int64_t ms = static_cast<int64_t>(RoundEven(86400.0 * frac * 1000.0));
  // A fraction can round up to a full day: 0.9999999999 gives 86,400,000 ms, is no longer a time
  // of day and falls through, becoming 1900-01-01 in the 1900 system.
  if (value >= 0 && value < 1 && FloorDiv(ms, kMillisPerDay) == 0) {
    return TimeIso(ms * 1000);
  }
  // Excel counts a 29 February 1900 that never existed, so earlier serials sit one day off: 59
  // becomes 60 days after 1899-12-30, which is 1900-02-28.
  if (!mac1904 && value > 0 && value < 60) days_f += 1;
  // Must come before the cast, which is undefined for a double outside the int64_t range; it also
  // keeps the product below from overflowing. No valid date is lost, as 9999-12-31 is serial
  // 2,958,465.
  if (std::fabs(days_f) > 4000000) return kValueError;
  const int64_t days = static_cast<int64_t>(days_f);
  int64_t t = (day_zero + days) * kMicrosPerDay;
  // The day is checked alone and again with its time, because rounding can add a full day: that
  // could carry 9999-12-31 past the end, or a day before 0001-01-01 into range.
  if (t < kEarliest || t > kLatest) return kValueError;
  t += ms * 1000;
  if (t < kEarliest || t > kLatest) return kValueError;
  return DatetimeText(t);
}

std::string ExcelTimedelta(bool whole, int64_t whole_value, double value) {
  constexpr int64_t kMaxDays = 999999999;
  if (whole) {
    if (whole_value < -kMaxDays || whole_value > kMaxDays) return kValueError;
    return DurationText(whole_value, 0, 0);
  }
  if (!std::isfinite(value) || std::fabs(value) > 1e9) return kValueError;
  const double d = std::trunc(value);
  const double f = value - d;
  const int64_t t = f == 0 ? 0 : static_cast<int64_t>(RoundEven(f * 86400000000.0));
  // A negative serial borrows a day: -0.25 is -21,600,000,000 microseconds, which becomes -1 day
  // and 64,800 seconds.
  int64_t days = static_cast<int64_t>(d) + FloorDiv(t, kMicrosPerDay);
  int64_t rest = FloorMod(t, kMicrosPerDay);
  // The borrow can step past the limit: -999999999.5 becomes -1,000,000,000 days.
  if (days < -kMaxDays || days > kMaxDays) return kValueError;
  if (rest % kMicrosPerSecond == 0) {
    return DurationText(days, rest / kMicrosPerSecond, 0);
  }
  int64_t q = rest / 1000;
  const int64_t r = rest % 1000;
  // Rounds to milliseconds with ties to even: 1,500 microseconds become 2,000, and so do 2,500.
  if (r > 500 || (r == 500 && q % 2 == 1)) ++q;
  rest = q * 1000;
  // From 23:59:59.9995 on, rounding yields a full day, which is carried into the day count.
  if (rest >= kMicrosPerDay) {
    ++days;
    rest -= kMicrosPerDay;
  }
  return DurationText(days, rest / kMicrosPerSecond, rest % kMicrosPerSecond);
}

std::string DatetimeText(int64_t micros_since_epoch) {
  const int64_t days = FloorDiv(micros_since_epoch, kMicrosPerDay);
  const int64_t in_day = FloorMod(micros_since_epoch, kMicrosPerDay);
  const CivilDay c = CivilFromDays(days);
  const int64_t secs = in_day / kMicrosPerSecond;
  const int64_t micros = in_day % kMicrosPerSecond;
  // Formatted by hand: this runs for every date cell.
  std::string out;
  out.reserve(26);
  AppendDigits(out, c.year, 4);
  out += '-';
  AppendDigits(out, c.month, 2);
  out += '-';
  AppendDigits(out, c.day, 2);
  // Midnight is written as the date alone, whereas TimeIso spells it out as 00:00:00.
  if (in_day == 0) return out;
  out += 'T';
  AppendDigits(out, secs / 3600, 2);
  out += ':';
  AppendDigits(out, secs / 60 % 60, 2);
  out += ':';
  AppendDigits(out, secs % 60, 2);
  if (micros != 0) {
    out += '.';
    AppendDigits(out, micros, 6);
  }
  return out;
}

std::string TimeIso(int64_t micros) {
  const int64_t secs = micros / kMicrosPerSecond;
  std::string out;
  AppendDigits(out, secs / 3600, 2);
  out += ':';
  AppendDigits(out, secs / 60 % 60, 2);
  out += ':';
  AppendDigits(out, secs % 60, 2);
  if (micros % kMicrosPerSecond != 0) {
    out += '.';
    AppendDigits(out, micros % kMicrosPerSecond, 6);
  }
  return out;
}

std::string IsoCellText(std::string_view text) {
  re2::StringPiece g[11];
  const re2::StringPiece input(text.data(), text.size());
  if (DateTimePattern().Match(input, 0, input.size(), RE2::ANCHOR_START, g, 11) &&
      (!g[1].empty() || !g[5].empty())) {
    const int64_t micros = g[10].empty() ? 0 : static_cast<int64_t>(ReadFloat(g[10]) * 1000000.0);
    int64_t hour = 0, minute = 0, second = 0;
    if (!g[5].empty()) {
      hour = ReadInt(g[6]);
      minute = ReadInt(g[7]);
      second = g[9].empty() ? 0 : ReadInt(g[9]);
    }
    auto check_time = [&] {
      if (hour > 23 || minute > 59 || second > 59) {
        throw ks::InvalidArgument("hour must be in 0..23");
      }
    };
    if (!g[1].empty()) {
      const int64_t year = ReadInt(g[2]);
      const int64_t month = ReadInt(g[3]);
      const int64_t day = ReadInt(g[4]);
      // The month is tested before MonthDays uses it as a table index. The pattern's four digits
      // hold the year to 9999, so only its lower end needs a test.
      if (year < 1 || month < 1 || month > 12 || day < 1 ||
          day > MonthDays(year, static_cast<int>(month))) {
        throw ks::InvalidArgument("day is out of range for month");
      }
      if (g[5].empty()) {
        return absl::StrFormat("%04d-%02d-%02d", year, month, day);
      }
      check_time();
      const int64_t days = DaysFromCivil(year, static_cast<int>(month), static_cast<int>(day));
      return DatetimeText(days * kMicrosPerDay +
                          (hour * 3600 + minute * 60 + second) * kMicrosPerSecond + micros);
    }
    check_time();
    return TimeIso((hour * 3600 + minute * 60 + second) * kMicrosPerSecond + micros);
  }
  re2::StringPiece d[8];
  if (DurationPattern().Match(input, 0, input.size(), RE2::ANCHOR_START, d, 8) &&
      (!d[1].empty() || !d[3].empty() || !d[5].empty())) {
    // The digit runs have no length limit, so they are read as doubles; a very long one becomes
    // infinity, which the negated comparison below refuses. PT36H gives 129,600 seconds, split
    // below into 1 day and 43,200 seconds.
    const double total = RoundEven(
        (ReadFloat(d[6]) + (60.0 * ReadFloat(d[4]) + 3600.0 * ReadFloat(d[2]))) * 1000000.0);
    // Beyond the signed 64-bit range of microseconds there is no duration.
    if (!(std::fabs(total) < 9.2e18)) {
      throw ks::InvalidArgument(ks::StrCat("Invalid datetime value ", text));
    }
    const int64_t t = static_cast<int64_t>(total);
    const int64_t rest = FloorMod(t, kMicrosPerDay);
    return DurationText(FloorDiv(t, kMicrosPerDay), rest / kMicrosPerSecond,
                        rest % kMicrosPerSecond);
  }
  throw ks::InvalidArgument(ks::StrCat("Invalid datetime value ", text));
}

}  // namespace ks::files::readers::xlsx
