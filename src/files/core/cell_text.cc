/*
 * Converts a day count to a calendar date and writes floats and durations as text. The three
 * functions are independent and share no state. CivilFromDays undoes DaysFromCivil from the
 * header.
 */
#include "files/core/cell_text.h"

#include <absl/strings/str_format.h>

#include <boost/multiprecision/cpp_int.hpp>
#include <cmath>

#include "base/strings.h"
#include "files/core/text_forms.h"

namespace ks::files::core {

// Years run from March inside the computation, so a leap day comes last. Day 0 gives z = 306, mp =
// 10 and m = 1, and the m <= 2 step moves year 0 to 1: 0001-01-01.
CivilDay CivilFromDays(int64_t days_since_epoch) {
  // Howard Hinnant's civil_from_days, from 0001-01-01 instead of 1970-01-01.
  const int64_t z = days_since_epoch - DaysFromCivil(1970, 1, 1) + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (m <= 2), m, d};
}

std::string FloatText(double x) {
  if (!std::isfinite(x) || std::trunc(x) != x) return RoundTripFloat(x);
  if (x == 0) return "0";
  // The bound lies just below 2^63, so the cast cannot overflow. Larger values have exp >= 63,
  // which keeps the shift below positive.
  if (std::fabs(x) < 9.2e18) return std::to_string(static_cast<int64_t>(x));
  int exp = 0;
  const double mant = std::frexp(std::fabs(x), &exp);  // x = mant * 2^exp
  const auto m53 = static_cast<uint64_t>(std::ldexp(mant, 53));
  boost::multiprecision::cpp_int v = m53;
  v <<= (exp - 53);
  return (x < 0 ? "-" : "") + v.str();
}

std::string DurationText(int64_t days, int64_t seconds, int64_t micros) {
  std::string out;
  if (days == 1 || days == -1) {
    out = ks::StrCat(days, " day, ");
  } else if (days != 0) {
    out = ks::StrCat(days, " days, ");
  }
  absl::StrAppendFormat(&out, "%d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
  if (micros != 0) absl::StrAppendFormat(&out, ".%06d", micros);
  return out;
}

}  // namespace ks::files::core
