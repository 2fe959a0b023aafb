/*
 * Writes numbers, UUIDs and intervals with integer arithmetic alone, so no digit is lost to
 * rounding. Signed and decimal values are split into sign and magnitude, and UnsignedText supplies
 * the digits of both.
 */
#include "files/readers/parquet/literals.h"

#include <absl/strings/str_format.h>

#include <algorithm>

#include "files/core/cell_text.h"

namespace ks::files::readers::parquet {
namespace {

constexpr char kHex[] = "0123456789abcdef";

}  // namespace

std::string UnsignedText(UInt128 v) {
  if (v == 0) return "0";
  std::string s;
  while (v != 0) {
    s += static_cast<char>('0' + static_cast<int>(v % 10));
    v /= 10;
  }
  std::reverse(s.begin(), s.end());
  return s;
}

std::string SignedText(Int128 v) {
  // Negating after the conversion to unsigned also works for the lowest value, whose magnitude
  // Int128 cannot hold.
  if (v < 0) return "-" + UnsignedText(-static_cast<UInt128>(v));
  return UnsignedText(static_cast<UInt128>(v));
}

std::string DecimalText(Int128 unscaled, int scale) {
  const bool negative = unscaled < 0;
  const std::string d =
      UnsignedText(negative ? -static_cast<UInt128>(unscaled) : static_cast<UInt128>(unscaled));
  const int64_t l = static_cast<int64_t>(d.size());
  const int64_t p = l - scale;
  // p is where the point belongs among the digits, q where it is written; an exponent makes up any
  // difference. 15 at scale 7 has p = q = -5 and gives "0.0000015"; 1 at scale 7 has p = -6, so q
  // = 1 and "1E-7".
  const int64_t q = (scale < 0 || p < -5) ? 1 : p;
  std::string out;
  if (q <= 0) {
    out = "0." + std::string(static_cast<size_t>(-q), '0') + d;
  } else if (q < l) {
    out = d.substr(0, static_cast<size_t>(q)) + "." + d.substr(static_cast<size_t>(q));
  } else {
    out = d + std::string(static_cast<size_t>(q - l), '0');
  }
  if (q != p) absl::StrAppendFormat(&out, "E%+d", p - q);
  return negative ? "-" + out : out;
}

std::string UuidString(const unsigned char bytes[16]) {
  std::string out;
  out.reserve(36);
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += kHex[bytes[i] >> 4];
    out += kHex[bytes[i] & 15];
  }
  return out;
}

IntervalParts SplitInterval(int32_t months, int32_t days, int64_t micros) {
  const Int128 day = core::kMicrosPerDay;
  // Summed in 128 bits because the months alone can exceed 64 bits of microseconds.
  const Int128 total =
      static_cast<Int128>(micros) + (static_cast<Int128>(months) * 30 + days) * day;
  Int128 whole = total / day;
  // Division truncates toward zero, so a negative remainder moves down one day: -1 microsecond
  // becomes day -1, 86,399 seconds and 999,999 microseconds.
  if (total % day != 0 && total < 0) --whole;
  const Int128 rest = total - whole * day;
  return {static_cast<int64_t>(whole), static_cast<int64_t>(rest / core::kMicrosPerSecond),
          static_cast<int64_t>(rest % core::kMicrosPerSecond)};
}

}  // namespace ks::files::readers::parquet
