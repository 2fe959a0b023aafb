#include "files/readers/parquet/literals.h"

#include <absl/strings/str_format.h>
#include <unicode/uchar.h>

#include <algorithm>

#include "files/core/cell_text.h"
#include "files/core/unicode.h"

namespace ks::files::readers::parquet {
namespace {

constexpr char kHex[] = "0123456789abcdef";

bool IsPrintable(char32_t c) {
  constexpr uint32_t kMask = U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK | U_GC_P_MASK | U_GC_S_MASK;
  return c == ' ' || (U_GET_GC_MASK(static_cast<UChar32>(c)) & kMask) != 0;
}

char ChooseQuote(std::string_view s, char single, char dbl) {
  return s.find(single) != std::string_view::npos && s.find(dbl) == std::string_view::npos ? dbl
                                                                                           : single;
}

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
  if (v < 0) return "-" + UnsignedText(-static_cast<UInt128>(v));
  return UnsignedText(static_cast<UInt128>(v));
}

std::string DecimalText(Int128 unscaled, int scale) {
  const bool negative = unscaled < 0;
  const std::string d =
      UnsignedText(negative ? -static_cast<UInt128>(unscaled) : static_cast<UInt128>(unscaled));
  const int64_t l = static_cast<int64_t>(d.size());
  const int64_t p = l - scale;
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

std::string StringLiteral(std::string_view text) {
  const char quote = ChooseQuote(text, '\'', '"');
  std::string out(1, quote);
  for (size_t i = 0; i < text.size();) {
    const core::DecodedChar dc = core::DecodeUtf8(text, i);
    const char32_t c = dc.ch;
    if (c == '\\') {
      out += "\\\\";
    } else if (c == static_cast<char32_t>(quote)) {
      out += '\\';
      out += quote;
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (IsPrintable(c)) {
      if (c == core::kReplacementChar && dc.len == 1 &&
          static_cast<unsigned char>(text[i]) >= 0x80) {
        out += "\xEF\xBF\xBD";
      } else {
        out.append(text.substr(i, dc.len));
      }
    } else if (c <= 0xFF) {
      absl::StrAppendFormat(&out, "\\x%02x", static_cast<uint32_t>(c));
    } else if (c <= 0xFFFF) {
      absl::StrAppendFormat(&out, "\\u%04x", static_cast<uint32_t>(c));
    } else {
      absl::StrAppendFormat(&out, "\\U%08x", static_cast<uint32_t>(c));
    }
    i += dc.len;
  }
  out += quote;
  return out;
}

int64_t StringLiteralLen(std::string_view text) {
  const char quote = ChooseQuote(text, '\'', '"');
  int64_t n = 2;
  for (size_t i = 0; i < text.size();) {
    const core::DecodedChar dc = core::DecodeUtf8(text, i);
    const char32_t c = dc.ch;
    if (c == '\\' || c == static_cast<char32_t>(quote) || c == '\t' || c == '\n' || c == '\r') {
      n += 2;
    } else if (IsPrintable(c)) {
      n += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    } else {
      n += c <= 0xFF ? 4 : c <= 0xFFFF ? 6 : 10;
    }
    i += dc.len;
  }
  return n;
}

std::string BytesLiteral(std::string_view bytes) {
  const char quote = ChooseQuote(bytes, '\'', '"');
  std::string out = "b";
  out += quote;
  for (char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (b == '\\') {
      out += "\\\\";
    } else if (b == static_cast<unsigned char>(quote)) {
      out += '\\';
      out += quote;
    } else if (b == '\t') {
      out += "\\t";
    } else if (b == '\n') {
      out += "\\n";
    } else if (b == '\r') {
      out += "\\r";
    } else if (b < 0x20 || b > 0x7E) {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      out += ch;
    }
  }
  out += quote;
  return out;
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
  const Int128 total =
      static_cast<Int128>(micros) + (static_cast<Int128>(months) * 30 + days) * day;
  Int128 whole = total / day;
  if (total % day != 0 && total < 0) --whole;
  const Int128 rest = total - whole * day;
  return {static_cast<int64_t>(whole), static_cast<int64_t>(rest / core::kMicrosPerSecond),
          static_cast<int64_t>(rest % core::kMicrosPerSecond)};
}

}  // namespace ks::files::readers::parquet
