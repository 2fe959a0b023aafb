// Reading the date range of a support bundle and the time stamps of log lines. The log writes
// RFC 3339, but people type dates in several near-ISO forms, so the reading is loose: a date
// alone, "T" or one blank before the time, minutes with or without seconds, any fraction, an
// optional numeric offset or "Z". A text without an offset is UTC.
#include <absl/strings/ascii.h>

#include <optional>
#include <string_view>

#include "base/errors.h"
#include "base/strings.h"
#include "base/text.h"
#include "base/time.h"
#include "logging/bundle.h"

namespace ks::logging {
namespace {

// Reads exactly `width` digits at `at` into `out`.
bool Digits(std::string_view s, size_t at, size_t width, int& out) {
  if (at + width > s.size()) return false;
  int v = 0;
  for (size_t i = at; i < at + width; ++i) {
    if (!absl::ascii_isdigit(static_cast<unsigned char>(s[i]))) return false;
    v = v * 10 + (s[i] - '0');
  }
  out = v;
  return true;
}

struct Parsed {
  absl::CivilSecond civil;
  absl::Duration fraction;
  absl::Duration offset;  // east of UTC
};

// "hh:mm", then optionally ":ss" and a fraction. Sets `pos` past what was read.
bool ReadClock(std::string_view s, size_t& pos, bool allow_seconds, int& h, int& m, int& sec,
               absl::Duration& fraction) {
  if (!Digits(s, pos, 2, h) || pos + 2 >= s.size() || s[pos + 2] != ':' ||
      !Digits(s, pos + 3, 2, m)) {
    return false;
  }
  pos += 5;
  sec = 0;
  fraction = absl::ZeroDuration();
  if (!allow_seconds || pos >= s.size() || s[pos] != ':') return true;
  if (!Digits(s, pos + 1, 2, sec)) return false;
  pos += 3;
  if (pos < s.size() && s[pos] == '.') {
    size_t digits = 0;
    int64_t nanos = 0;
    ++pos;
    while (pos < s.size() && absl::ascii_isdigit(static_cast<unsigned char>(s[pos]))) {
      if (digits < 9) nanos = nanos * 10 + (s[pos] - '0');
      ++digits;
      ++pos;
    }
    if (digits == 0) return false;
    for (size_t i = digits; i < 9; ++i) nanos *= 10;
    fraction = absl::Nanoseconds(nanos);
  }
  return true;
}

// "Z" or a numeric offset "+hh:mm" filling the rest of the text; an empty rest is UTC.
bool ReadOffset(std::string_view rest, absl::Duration& offset) {
  offset = absl::ZeroDuration();
  if (rest.empty()) return true;
  if (rest == "Z" || rest == "z") return true;
  int h = 0;
  int m = 0;
  if (rest.size() != 6 || (rest[0] != '+' && rest[0] != '-') || rest[3] != ':' ||
      !Digits(rest, 1, 2, h) || !Digits(rest, 4, 2, m) || h > 23 || m > 59) {
    return false;
  }
  offset = absl::Hours(h) + absl::Minutes(m);
  if (rest[0] == '-') offset = -offset;
  return true;
}

std::optional<Parsed> Read(std::string_view s) {
  int y = 0;
  int mo = 0;
  int d = 0;
  if (!Digits(s, 0, 4, y) || s.size() < 10 || s[4] != '-' || !Digits(s, 5, 2, mo) || s[7] != '-' ||
      !Digits(s, 8, 2, d)) {
    return std::nullopt;
  }
  Parsed out;
  out.civil = absl::CivilSecond(y, mo, d);
  // CivilSecond normalises 2025-02-30 to March: such a text is not a date.
  if (out.civil.year() != y || out.civil.month() != mo || out.civil.day() != d) {
    return std::nullopt;
  }
  if (s.size() == 10) return out;
  if (s[10] != 'T' && s[10] != 't' && s[10] != ' ') return std::nullopt;
  size_t pos = 11;
  int h = 0;
  int m = 0;
  int sec = 0;
  if (!ReadClock(s, pos, /*allow_seconds=*/true, h, m, sec, out.fraction)) return std::nullopt;
  if (h > 23 || m > 59 || sec > 60) return std::nullopt;
  // After a blank the seconds are required ("2026-01-02 10:30" is no accepted form).
  if (s[10] == ' ' && pos < 19) return std::nullopt;
  const std::string_view rest = s.substr(pos);
  // A blank before the time allows no "Z"; "T" allows both offset forms.
  if (s[10] == ' ' && (rest == "Z" || rest == "z")) return std::nullopt;
  if (!ReadOffset(rest, out.offset)) return std::nullopt;
  out.civil = absl::CivilSecond(y, mo, d, h, m, std::min(sec, 59));
  return out;
}

bool DateOnly(std::string_view s) { return s.size() == 10; }

}  // namespace

std::optional<absl::Time> ParseIsoLoose(std::string_view text) {
  const std::optional<Parsed> p = Read(text);
  if (!p) return std::nullopt;
  return absl::FromCivil(p->civil, absl::UTCTimeZone()) + p->fraction - p->offset;
}

std::optional<absl::Time> ParseBundleTime(std::string_view text, BoundSide side) {
  if (text.empty()) return std::nullopt;
  std::optional<absl::Time> t = ParseIsoLoose(text);
  if (!t) throw InvalidArgument(StrCat("not a date or timestamp: ", Quote(text)));
  // "up to 2026-03-31" means the whole of that day, not its first instant.
  if (side == BoundSide::kUpper && DateOnly(text)) {
    *t += absl::Hours(24) - absl::Nanoseconds(1);
  }
  return t;
}

}  // namespace ks::logging
