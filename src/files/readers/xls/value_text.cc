#include "files/readers/xls/value_text.h"

#include <absl/strings/str_format.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace ks::xls {
namespace {

char PickQuote(bool has_single, bool has_double) {
  return (has_single && !has_double) ? '"' : '\'';
}

void AppendHex2(std::string& out, unsigned v) { absl::StrAppendFormat(&out, "\\x%02x", v); }

}  // namespace

std::string QuotedBytes(std::string_view bytes) {
  const char quote = PickQuote(bytes.find('\'') != std::string_view::npos,
                               bytes.find('"') != std::string_view::npos);
  std::string out = "b";
  out.push_back(quote);
  for (char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (b == static_cast<unsigned char>(quote) || b == '\\') {
      out.push_back('\\');
      out.push_back(ch);
    } else if (b == '\t') {
      out += "\\t";
    } else if (b == '\n') {
      out += "\\n";
    } else if (b == '\r') {
      out += "\\r";
    } else if (b < 0x20 || b >= 0x7F) {
      AppendHex2(out, b);
    } else {
      out.push_back(ch);
    }
  }
  out.push_back(quote);
  return out;
}

bool IsPrintableChar(char32_t c) {
  if (c == 0x20) return true;
  const int64_t mask = U_GET_GC_MASK(static_cast<UChar32>(c));
  return (mask & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK | U_GC_P_MASK | U_GC_S_MASK)) != 0;
}

std::string QuotedText(std::string_view utf8) {
  const char quote = PickQuote(utf8.find('\'') != std::string_view::npos,
                               utf8.find('"') != std::string_view::npos);
  std::string out(1, quote);
  const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
  const int32_t len = static_cast<int32_t>(utf8.size());
  int32_t i = 0;
  while (i < len) {
    const int32_t start = i;
    UChar32 c;
    U8_NEXT(s, i, len, c);
    if (c < 0) {  // not valid UTF-8: show the byte itself
      AppendHex2(out, s[start]);
      continue;
    }
    if (c == quote || c == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7F) {
      AppendHex2(out, static_cast<unsigned>(c));
    } else if (c < 0x7F || IsPrintableChar(static_cast<char32_t>(c))) {
      out.append(utf8.substr(start, i - start));
    } else if (c <= 0xFF) {
      AppendHex2(out, static_cast<unsigned>(c));
    } else if (c <= 0xFFFF) {
      absl::StrAppendFormat(&out, "\\u%04x", c);
    } else {
      absl::StrAppendFormat(&out, "\\U%08x", c);
    }
  }
  out.push_back(quote);
  return out;
}

std::string ShortestFloatText(double v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  // Shortest round-trip digits in scientific form: d.ddde[+-]x.
  char buf[64];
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
  if (exp < -4 || exp >= 16) {
    out += digits[0];
    if (k > 1) {
      out += '.';
      out += digits.substr(1);
    }
    absl::StrAppendFormat(&out, "e%c%02d", exp < 0 ? '-' : '+', std::abs(exp));
  } else if (exp < 0) {
    out += "0.";
    out.append(static_cast<size_t>(-exp - 1), '0');
    out += digits;
  } else if (k > exp + 1) {
    out += digits.substr(0, exp + 1);
    out += '.';
    out += digits.substr(exp + 1);
  } else {
    out += digits;
    out.append(static_cast<size_t>(exp + 1 - k), '0');
    out += ".0";
  }
  return out;
}

}  // namespace ks::xls
