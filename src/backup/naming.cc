/*
 * Builds and reads the names of backup folders: Stamp turns a time into local digits, Name puts
 * the brand's prefix before them, and ParseStamp takes the digits back to a time. A stamp carries
 * neither its zone nor fractions of a second, so ParseStamp needs the zone that Stamp was given.
 */
#include "backup/naming.h"

#include <absl/strings/ascii.h>
#include <absl/time/civil_time.h>

#include "base/strings.h"
#include "brand/brand.h"

namespace ks::backup {

absl::Time ZeroTime() {
  return absl::FromCivil(absl::CivilSecond(1, 1, 1, 0, 0, 0), absl::UTCTimeZone());
}

std::string TimeText(absl::Time t) {
  return absl::FormatTime("%E4Y-%m-%dT%H:%M:%E*SZ", t, absl::UTCTimeZone());
}

std::string Prefix() { return brand::Current().backup_prefix; }

std::string Stamp(absl::Time t, absl::TimeZone zone) {
  return absl::FormatTime("%Y%m%d-%H%M%S", t, zone);
}

std::optional<absl::Time> ParseStamp(std::string_view text, absl::TimeZone zone) {
  if (text.size() != kStampSize || text[8] != '-') return std::nullopt;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i != 8 && !absl::ascii_isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
  }
  const auto number = [&](size_t from, size_t count) {
    int value = 0;
    for (size_t i = from; i < from + count; ++i) value = value * 10 + (text[i] - '0');
    return value;
  };
  const int year = number(0, 4), month = number(4, 2), day = number(6, 2);
  const int hour = number(9, 2), minute = number(11, 2), second = number(13, 2);
  // CivilSecond normalises 20261340 into a later month; a stamp must name a real moment.
  const absl::CivilSecond civil(year, month, day, hour, minute, second);
  // 20260230-120000 becomes 2 March, so month 3 differs from the 2 that was read and the text is
  // refused.
  if (civil.year() != year || civil.month() != month || civil.day() != day ||
      civil.hour() != hour || civil.minute() != minute || civil.second() != second) {
    return std::nullopt;
  }
  // When clocks go back, a local time occurs twice; FromCivil then gives the earlier instant.
  return absl::FromCivil(civil, zone);
}

std::string Name(std::string_view stamp, std::string_view named) {
  if (named.empty()) return StrCat(Prefix(), stamp);
  return StrCat(Prefix(), stamp, "-", named);
}

}  // namespace ks::backup
