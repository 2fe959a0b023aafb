/*
 * Builds stable text forms from UTF-8 text, raw bytes and doubles. The case functions take a
 * direct byte path for pure ASCII; other text is decoded with DecodeUtf8, mapped through ICU and
 * encoded again. The quoting and JSON functions walk their input once and pick an escape for each
 * character or byte. ReprText and ReprTextLen make the same choices in two separate places, so a
 * change to the escapes of one needs the same change in the other. No state is kept between calls.
 */
#include "files/core/text_forms.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/text.h"
#include "files/core/unicode.h"

namespace ks::files::core {
namespace {

constexpr char32_t kCapitalIWithDot = 0x130;
constexpr char32_t kCapitalSigma = 0x3A3;
constexpr char32_t kSmallSigma = 0x3C3;
constexpr char32_t kFinalSigma = 0x3C2;

bool IsAscii(std::string_view text) {
  for (char c : text) {
    // The cast matters where char is signed: a byte such as 0xC3 would then be negative and pass
    // for ASCII. Empty text counts as ASCII.
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// The sigma at position i is final when a cased character comes before it
// and none after it, skipping case-ignorable characters both ways.
bool FinalSigma(const std::vector<char32_t>& chars, size_t i) {
  size_t k = i;
  while (k > 0 && IsCaseIgnorable(chars[k - 1])) --k;
  // A sigma with no cased character before it stays a small sigma, so a lone "Σ" lowers to "σ".
  if (k == 0 || !IsCased(chars[k - 1])) return false;
  size_t j = i + 1;
  while (j < chars.size() && IsCaseIgnorable(chars[j])) ++j;
  // In "ΟΔΟΣ" the sigma at i = 3 has a cased letter before it and j reaches 4, the end, so it is
  // final. In "ΑΣ'Α" the apostrophe is skipped and a cased letter follows, so it is not.
  return j == chars.size() || !IsCased(chars[j]);
}

}  // namespace

bool IsCased(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_CASED); }

bool IsCaseIgnorable(char32_t c) {
  // Full stops, colons and apostrophes are punctuation, a category the second switch does not
  // accept, so they have to be listed one by one.
  switch (c) {
    case 0x27:
    case 0x2E:
    case 0x3A:
    case 0x5E:
    case 0x60:
    case 0xAD:
    case 0xB7:
    case 0x2018:
    case 0x2019:
    case 0x2024:
    case 0xFE52:
    case 0xFF07:
    case 0xFF0E:
      return true;
    default:
      break;
  }
  switch (u_charType(static_cast<UChar32>(c))) {
    case U_NON_SPACING_MARK:
    case U_ENCLOSING_MARK:
    case U_FORMAT_CHAR:
    case U_MODIFIER_LETTER:
    case U_MODIFIER_SYMBOL:
      return true;
    default:
      return false;
  }
}

std::string LowerText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  if (IsAscii(text)) {
    for (char c : text) out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    return out;
  }
  // The whole text is decoded before anything is written, because FinalSigma has to look at
  // characters on both sides of the sigma.
  std::vector<char32_t> chars;
  chars.reserve(text.size());
  bool special = false;
  for (size_t pos = 0; pos < text.size();) {
    DecodedChar d = DecodeUtf8(text, pos);
    chars.push_back(d.ch);
    special = special || d.ch == kCapitalIWithDot || d.ch == kCapitalSigma;
    pos += d.len;
  }
  for (size_t i = 0; i < chars.size(); ++i) {
    char32_t c = chars[i];
    if (special && c == kCapitalIWithDot) {
      out += 'i';
      // The simple mapping of u_tolower yields one character only, so the combining dot has to be
      // added here.
      AppendUtf8(out, 0x307);
    } else if (special && c == kCapitalSigma) {
      AppendUtf8(out, FinalSigma(chars, i) ? kFinalSigma : kSmallSigma);
    } else {
      AppendUtf8(out, static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))));
    }
  }
  return out;
}

std::string Casefold(std::string_view text) {
  if (IsAscii(text)) {
    std::string out(text);
    for (char& c : out) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return out;
  }
  std::u16string wide;
  // UTF-16 never needs more units than UTF-8 needs bytes: one to three bytes give one unit, four
  // bytes give two, and an invalid byte gives the single unit U+FFFD.
  wide.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    DecodedChar d = DecodeUtf8(text, pos);
    pos += d.len;
    if (d.ch < 0x10000) {
      wide += static_cast<char16_t>(d.ch);
    } else {
      // Splits a character above U+FFFF into a surrogate pair. For U+1F600, v is 0xF600; its upper
      // bits 0x3D give 0xD83D and its lower ten bits 0x200 give 0xDE00.
      char32_t v = d.ch - 0x10000;
      wide += static_cast<char16_t>(0xD800 + (v >> 10));
      wide += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
    }
  }
  // Full folding can grow a text up to three times.
  std::u16string folded(wide.size() * 3 + 1, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t len = u_strFoldCase(folded.data(), static_cast<int32_t>(folded.size()), wide.data(),
                              static_cast<int32_t>(wide.size()), U_FOLD_CASE_DEFAULT, &status);
  // When ICU fails, the caller gets the input back unfolded rather than an error.
  if (U_FAILURE(status)) return std::string(text);
  std::string out;
  out.reserve(static_cast<size_t>(len));
  for (int32_t i = 0; i < len;) {
    UChar32 c;
    U16_NEXT(folded.data(), i, len, c);
    AppendUtf8(out, static_cast<char32_t>(c));
  }
  return out;
}

std::string QuoteText(std::string_view text) {
  std::string out = "'";
  // Working byte by byte is enough here: all bytes of a multi-byte UTF-8 character are 0x80 or
  // above and cannot match an escaped character. Invalid bytes pass through as they are.
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\'':
        out += "\\'";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  out += '\'';
  return out;
}

void AppendRoundTripFloat(double x, std::string& out) {
  // NaN is tested first because it compares false with everything; its sign is dropped.
  if (std::isnan(x)) {
    out += "nan";
    return;
  }
  if (std::isinf(x)) {
    out += x > 0 ? "inf" : "-inf";
    return;
  }
  if (x == 0) {
    // -0.0 == 0 holds, so only signbit can tell the two zeros apart.
    out += std::signbit(x) ? "-0.0" : "0.0";
    return;
  }
  // Shortest round-trip digits in scientific form: [-]d[.ddd]e[+-]XX.
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof(buf), x, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<size_t>(end - buf));
  if (sci[0] == '-') {
    out += '-';
    sci.remove_prefix(1);
  }
  const size_t e_pos = sci.find('e');
  char digit_buf[32];
  size_t n_digits = 0;
  // Collects the digits without the point, so 1.2345e+03 leaves "12345" and the exponent 3. The
  // branches below place the point anew from these two values.
  for (char c : sci.substr(0, e_pos)) {
    if (c != '.') digit_buf[n_digits++] = c;
  }
  const std::string_view digits(digit_buf, n_digits);
  int exp = 0;
  std::string_view exp_text = sci.substr(e_pos + 1);
  // std::from_chars accepts a leading minus but not a leading plus.
  if (!exp_text.empty() && exp_text[0] == '+') exp_text.remove_prefix(1);
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exp);
  const auto n = static_cast<int>(n_digits);
  if (exp >= -4 && exp <= 15) {
    if (exp < 0) {
      out += "0.";
      // The point moves left past the first digit: 1.5e-04 has exp = -4, so three zeros are
      // written and the result is "0.00015".
      out.append(static_cast<size_t>(-exp - 1), '0');
      out += digits;
    } else if (n > exp + 1) {
      // The integer part takes exp + 1 digits: "12345" with exp = 3 splits into "1234" and "5",
      // giving "1234.5".
      out += digits.substr(0, static_cast<size_t>(exp + 1));
      out += '.';
      out += digits.substr(static_cast<size_t>(exp + 1));
    } else {
      out += digits;
      // All digits belong to the integer part, filled up with zeros: 1.5e+03 has n = 2 and exp =
      // 3, so two zeros follow "15" and the result is "1500.0". With n equal to exp + 1 no zero is
      // added.
      out.append(static_cast<size_t>(exp + 1 - n), '0');
      out += ".0";
    }
    return;
  }
  out += digits[0];
  if (n > 1) {
    out += '.';
    out += digits.substr(1);
  }
  out += 'e';
  out += exp < 0 ? '-' : '+';
  const int mag = std::abs(exp);
  // The exponent has at least two digits, as in "1e-05"; larger ones keep their own length, as in
  // "1e+100".
  if (mag < 10) out += '0';
  char mag_buf[8];
  const auto mag_end = std::to_chars(mag_buf, mag_buf + sizeof(mag_buf), mag).ptr;
  out.append(mag_buf, static_cast<size_t>(mag_end - mag_buf));
}

std::string RoundTripFloat(double x) {
  std::string out;
  AppendRoundTripFloat(x, out);
  return out;
}

}  // namespace ks::files::core

namespace ks::files::core {
namespace {

std::u16string ToUtf16(std::string_view text) {
  std::u16string wide;
  wide.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    DecodedChar d = DecodeUtf8(text, pos);
    pos += d.len;
    UChar units[2];
    int32_t len = 0;
    // The macro checks no range. DecodeUtf8 meets its needs by returning either a valid character
    // or U+FFFD.
    U16_APPEND_UNSAFE(units, len, static_cast<UChar32>(d.ch));
    wide.append(reinterpret_cast<const char16_t*>(units), static_cast<size_t>(len));
  }
  return wide;
}

std::string FromUtf16(const std::u16string& wide) {
  std::string out;
  out.reserve(wide.size());
  const auto len = static_cast<int32_t>(wide.size());
  for (int32_t idx = 0; idx < len;) {
    UChar32 c;
    U16_NEXT(wide.data(), idx, len, c);
    AppendUtf8(out, static_cast<char32_t>(c));
  }
  return out;
}

// Width is a minimum, filled with zeros, not a limit: callers must pick 2, 4 or 8 by the size of
// c, or the escape becomes too long to read back. The longest use, two prefix characters and eight
// digits, fits in buf with its terminator.
void AppendHex(std::string& out, const char* prefix, int width, char32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%s%0*x", prefix, width, static_cast<unsigned>(c));
  out += buf;
}

// Apostrophes, unless the text holds one and no double quote.
char ReprQuote(std::string_view text) {
  const bool has_apostrophe = text.find('\'') != std::string_view::npos;
  const bool has_double = text.find('"') != std::string_view::npos;
  // A text holding both kinds of quote also gets apostrophes, and those inside it are then
  // escaped.
  return (has_apostrophe && !has_double) ? '"' : '\'';
}

}  // namespace

std::string UpperText(std::string_view text) {
  if (IsAscii(text)) {
    std::string out(text);
    for (char& c : out) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    return out;
  }
  const std::u16string wide = ToUtf16(text);
  // Full upper-casing grows a text at most three times.
  std::u16string upper(wide.size() * 3 + 1, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  const int32_t len = u_strToUpper(
      reinterpret_cast<UChar*>(upper.data()), static_cast<int32_t>(upper.size()),
      reinterpret_cast<const UChar*>(wide.data()), static_cast<int32_t>(wide.size()), "", &status);
  if (U_FAILURE(status)) return std::string(text);
  upper.resize(static_cast<size_t>(len));
  return FromUtf16(upper);
}

bool IsPrintableChar(char32_t c) {
  if (c == 0x20) return true;
  // The mask has a single bit set, that of the character's category. Separators other than the
  // plain space fail the test, so ReprText writes U+00A0 as \xa0.
  const uint32_t mask = U_GET_GC_MASK(static_cast<UChar32>(c));
  return (mask & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK | U_GC_P_MASK | U_GC_S_MASK)) != 0;
}

int DigitVal(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  // Category Nd is required, so U+0665 (Arabic-Indic five) gives 5 while superscript two, category
  // No, gives -1.
  if (c < 0x80 || u_charType(static_cast<UChar32>(c)) != U_DECIMAL_DIGIT_NUMBER) return -1;
  return u_charDigitValue(static_cast<UChar32>(c));
}

std::string ReprText(std::string_view text) {
  const char quote = ReprQuote(text);
  std::string out;
  out.reserve(text.size() + 2);
  out += quote;
  for (size_t pos = 0; pos < text.size();) {
    const DecodedChar d = DecodeUtf8(text, pos);
    pos += d.len;
    const char32_t c = d.ch;
    // Only the chosen quote is escaped; the other kind is written plain. This test and the three
    // after it must come before the control test, which would otherwise turn a tab into \x09.
    if (c == '\\' || c == static_cast<char32_t>(quote)) {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7F) {
      AppendHex(out, "\\x", 2, c);
    } else if (c < 0x7F || IsPrintableChar(c)) {
      AppendUtf8(out, c);
    } else if (c <= 0xFF) {
      AppendHex(out, "\\x", 2, c);
    } else if (c <= 0xFFFF) {
      AppendHex(out, "\\u", 4, c);
    } else {
      AppendHex(out, "\\U", 8, c);
    }
  }
  out += quote;
  return out;
}

int64_t ReprTextLen(std::string_view text) {
  const char quote = ReprQuote(text);
  // Starts with the two quotes. For a, tab, é the sum is 2 + 1 + 2 + 2 = 7, the length of 'a\té'
  // in UTF-8.
  int64_t n = 2;
  for (size_t pos = 0; pos < text.size();) {
    const DecodedChar d = DecodeUtf8(text, pos);
    pos += d.len;
    const char32_t c = d.ch;
    if (c == '\\' || c == static_cast<char32_t>(quote) || c == '\t' || c == '\n' || c == '\r') {
      n += 2;
    } else if (IsPrintableChar(c)) {
      n += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    } else {
      n += c <= 0xFF ? 4 : c <= 0xFFFF ? 6 : 10;
    }
  }
  return n;
}

std::string ReprBytes(std::string_view bytes) {
  const char quote = ReprQuote(bytes);
  std::string out = "b";
  out.reserve(bytes.size() + 3);
  out += quote;
  for (char ch : bytes) {
    // The unsigned value keeps bytes from 0x80 up from being sign-extended into long hex numbers.
    // Bytes are not decoded, so "é" becomes \xc3\xa9.
    const auto b = static_cast<unsigned char>(ch);
    if (b == '\\' || b == static_cast<unsigned char>(quote)) {
      out += '\\';
      out += ch;
    } else if (b == '\t') {
      out += "\\t";
    } else if (b == '\n') {
      out += "\\n";
    } else if (b == '\r') {
      out += "\\r";
    } else if (b < 0x20 || b > 0x7E) {
      AppendHex(out, "\\x", 2, b);
    } else {
      out += ch;
    }
  }
  out += quote;
  return out;
}

void WriteStringJson(std::string& out, std::string_view text) {
  out += '"';
  for (size_t pos = 0; pos < text.size();) {
    const DecodedChar d = DecodeUtf8(text, pos);
    pos += d.len;
    const char32_t c = d.ch;
    // Inside this switch, continue goes on to the next character, which is sound because pos has
    // already moved; break falls through to the general escapes below.
    switch (c) {
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\t':
        out += "\\t";
        continue;
      case 0x08:
        out += "\\b";
        continue;
      case 0x0C:
        out += "\\f";
        continue;
      default:
        break;
    }
    if (c >= 0x20 && c <= 0x7E) {
      out += static_cast<char>(c);
    } else if (c <= 0xFFFF) {
      AppendHex(out, "\\u", 4, c);
    } else {
      const char32_t v = c - 0x10000;
      AppendHex(out, "\\u", 4, 0xD800 + (v >> 10));
      AppendHex(out, "\\u", 4, 0xDC00 + (v & 0x3FF));
    }
  }
  out += '"';
}

}  // namespace ks::files::core
