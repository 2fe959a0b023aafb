/*
 * Converts between absl times and the stored UTC text. Writing reduces a time to whole
 * microseconds and leaves the layout to Iso in value.h. Reading checks the fixed-width date and
 * time by position, then an optional fraction and zone; a mismatch comes back as nullopt, which
 * ParseIso turns into its exception.
 */
#include "files/store/times.h"

#include <absl/strings/ascii.h>
#include <absl/time/clock.h>

#include "base/errors.h"
#include "base/text.h"
#include "files/store/value.h"

namespace ks::files::store {
namespace {

// False when the text ends too early or holds a non-digit, a sign included; `out` may then hold
// part of a number.
bool Digits(std::string_view text, size_t at, size_t count, int& out) {
  if (at + count > text.size()) return false;
  out = 0;
  for (size_t i = at; i < at + count; i++) {
    if (!absl::ascii_isdigit(static_cast<unsigned char>(text[i]))) return false;
    out = out * 10 + (text[i] - '0');
  }
  return true;
}

std::optional<absl::Time> Read(std::string_view text) {
  // yyyy-mm-ddThh:mm:ss
  int year, month, day, hour, minute, second;
  if (text.size() < 19 || !Digits(text, 0, 4, year) || text[4] != '-' ||
      !Digits(text, 5, 2, month) || text[7] != '-' || !Digits(text, 8, 2, day) || text[10] != 'T' ||
      !Digits(text, 11, 2, hour) || text[13] != ':' || !Digits(text, 14, 2, minute) ||
      text[16] != ':' || !Digits(text, 17, 2, second)) {
    return std::nullopt;
  }
  size_t at = 19;
  int64_t nanos = 0;
  if (at < text.size() && (text[at] == '.' || text[at] == ',')) {
    size_t start = ++at;
    // The first digit counts tenths of a second, so ".25" gives 200000000 + 50000000. From the
    // tenth digit on the scale is 0: more digits are accepted but add nothing.
    int64_t scale = 100000000;
    while (at < text.size() && absl::ascii_isdigit(static_cast<unsigned char>(text[at]))) {
      nanos += (text[at] - '0') * scale;
      scale /= 10;
      at++;
    }
    if (at == start) return std::nullopt;
  }
  int offset_minutes = 0;
  if (at < text.size()) {
    if (text[at] == 'Z' && at + 1 == text.size()) {
      at++;
    } else if ((text[at] == '+' || text[at] == '-') && at + 6 == text.size() &&
               text[at + 3] == ':') {
      int oh, om;
      if (!Digits(text, at + 1, 2, oh) || !Digits(text, at + 4, 2, om)) return std::nullopt;
      offset_minutes = (text[at] == '-' ? -1 : 1) * (oh * 60 + om);
      at += 6;
    } else {
      return std::nullopt;
    }
  }
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) {
    return std::nullopt;
  }
  // CivilSecond normalises instead of failing: 31 February lands in March, which the day
  // comparison below catches.
  absl::CivilSecond civil(year, month, day, hour, minute, second);
  if (civil.day() != day) return std::nullopt;  // 31 February and the like
  // A zone ahead of UTC is subtracted: 12:00:00+02:00 is 10:00:00 UTC.
  return absl::FromCivil(civil, absl::UTCTimeZone()) + absl::Nanoseconds(nanos) -
         absl::Minutes(offset_minutes);
}

}  // namespace

std::string NowIso() { return IsoTime(absl::Now()); }

std::string IsoTime(absl::Time t) { return Iso(absl::ToUnixMicros(t)); }

absl::Time ParseIso(std::string_view text) {
  std::optional<absl::Time> t = Read(text);
  if (!t) throw InvalidArgument("not a timestamp: " + Quote(text));
  return *t;
}

}  // namespace ks::files::store
