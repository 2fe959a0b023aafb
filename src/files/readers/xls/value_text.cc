/*
 * Splits a double into its shortest digits and a decimal exponent, then lays them out again as
 * plain or scientific text.
 */
#include "files/readers/xls/value_text.h"

#include <absl/strings/str_format.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace ks::files::readers::xls {

std::string ShortestFloatText(double v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  // Shortest round-trip digits in scientific form: d.ddde[+-]x.
  char buf[64];
  // The sign is left out here and added later from signbit, which also keeps it for -0.0.
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
  std::string sci(buf, res.ptr);
  const size_t epos = sci.find('e');
  std::string digits;
  for (size_t i = 0; i < epos; ++i) {
    if (sci[i] != '.') digits.push_back(sci[i]);
  }
  const int exp = std::atoi(sci.c_str() + epos + 1);
  // Trailing zeros are not significant ("1e+16" has one digit).
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int k = static_cast<int>(digits.size());

  std::string out = std::signbit(v) ? "-" : "";
  // Plain notation covers exponents -4 to 15.
  if (exp < -4 || exp >= 16) {
    out += digits[0];
    if (k > 1) {
      out += '.';
      out += digits.substr(1);
    }
    absl::StrAppendFormat(&out, "e%c%02d", exp < 0 ? '-' : '+', std::abs(exp));
  } else if (exp < 0) {
    out += "0.";
    // 0.00015 has digits 15 and exponent -4, so three zeros go in.
    out.append(static_cast<size_t>(-exp - 1), '0');
    out += digits;
  } else if (k > exp + 1) {
    // 12.5 has digits 125 and exponent 1: two digits go before the point.
    out += digits.substr(0, exp + 1);
    out += '.';
    out += digits.substr(exp + 1);
  } else {
    out += digits;
    // Whole numbers are padded: 1200.0 has digits 12 and exponent 3, so two zeros follow.
    out.append(static_cast<size_t>(exp + 1 - k), '0');
    out += ".0";
  }
  return out;
}

}  // namespace ks::files::readers::xls
