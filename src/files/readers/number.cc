/*
 * Turns the text of a cell into an exact decimal and works out whether a column uses the comma or
 * the point as its decimal mark. ParseNumber peels off currency, accounting parentheses, scale,
 * spaces and thousands commas, then leaves the digits to ParseDecimalText, which holds a value as
 * a coefficient times a power of ten. Separately, ClassifySeparators gives a cell a separator
 * class, DecimalTally counts the classes and Decide names the convention. ParseNumber takes commas
 * as grouping, so cells of a comma-decimal column have to pass through ToDecimalPoint first.
 * Currency stripping works on views into reused buffers, so buffers needed at the same time are
 * kept apart.
 */
#include "files/readers/number.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <utility>

#include "files/core/text_forms.h"
#include "files/core/unicode.h"

namespace ks::files::readers {

using core::DecodedChar;
using core::DecodeLastUtf8;
using core::DecodeUtf8;
using core::IsSpace;
using core::TrimSpace;

namespace {

constexpr int32_t kMaxSignificantDigits = 4300;
// Bounds the power of ten of the leading digit in ParseDecimalText: 1e30 and 1e-30 are read, 1e31
// is refused.
constexpr int64_t kMaxLeadingPower = 30;
// Low enough that one more step of exp_value * 10 + v cannot overflow 64 bits, and high enough
// that the limit on the leading power is what decides in practice.
constexpr int64_t kMaxExponentValue = int64_t{1} << 40;
// A coefficient of up to 38 digits is held in small_. A longer one is held as digit text in big_,
// and small_ then has just its first 38 digits, so code must look at digit_count_ before using
// either.
constexpr int32_t kSmallDigits = 38;
constexpr std::string_view kCurrencyCodes[] = {"GBP", "EUR", "INR", "USD"};

bool IsCurrencySign(char32_t c) {
  return c == U'\u20B9' || c == U'$' || c == U'\u00A3' || c == U'\u20AC' || c == U'\u00A5';
}

// Looks for the UTF-8 bytes of the signs in IsCurrencySign without decoding, so that cells without
// a sign need no copy. The two lists must agree: StripCurrencyView removes signs only after this
// returns true.
bool HasCurrencySign(std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b == '$') return true;
    if (b == 0xC2 && i + 1 < s.size() && (s[i + 1] == '\xA3' || s[i + 1] == '\xA5')) return true;
    if (b == 0xE2 && i + 2 < s.size() && s[i + 1] == '\x82' &&
        (s[i + 2] == '\xB9' || s[i + 2] == '\xAC')) {
      return true;
    }
  }
  return false;
}

bool IsDigit(char32_t c) { return DigitValue(c) >= 0; }

std::string_view TrimRightAsciiSpaces(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Takes off a closing "/-" when a digit stands before it: "500 /-" gives "500". Without such a
// suffix s comes back unchanged, trailing spaces included, so callers can tell by the size whether
// one was found.
std::string_view StripDash(std::string_view s) {
  std::string_view r = TrimRightAsciiSpaces(s);
  if (r.size() >= 2 && r.substr(r.size() - 2) == "/-") {
    std::string_view rest = TrimRightAsciiSpaces(r.substr(0, r.size() - 2));
    if (!rest.empty() && IsDigit(DecodeLastUtf8(rest, rest.size()).ch)) return rest;
  }
  return s;
}

// The "Rs." or "Rs " prefix with the rest trimmed and any "/-" suffix off.
bool StripRupees(std::string_view s, std::string_view& out) {
  if (s.size() >= 3 && (s[0] == 'R' || s[0] == 'r') && (s[1] == 's' || s[1] == 'S') &&
      (s[2] == '.' || s[2] == ' ')) {
    out = StripDash(TrimSpace(s.substr(3)));
    return true;
  }
  return false;
}

// Reads three bytes unconditionally, so s must hold at least three; code must be in capitals.
bool EqualsCode(std::string_view s, std::string_view code) {
  for (size_t i = 0; i < 3; ++i) {
    char c = s[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (c != code[i]) return false;
  }
  return true;
}

// Tested on the byte next to a currency code, so that "EUR 5" and "EUR5" match but a longer word
// such as "EURO" does not. Bytes of non-ASCII characters fail too.
bool IsAsciiNonLetter(char c) {
  auto b = static_cast<unsigned char>(c);
  return b < 0x80 && !((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z'));
}

// StripCurrency over views: the result points into text or into scratch.
std::string_view StripCurrencyView(std::string_view text, std::string& scratch) {
  std::string_view s1 = text;
  if (HasCurrencySign(text)) {
    scratch.clear();
    for (size_t pos = 0; pos < text.size();) {
      DecodedChar d = DecodeUtf8(text, pos);
      if (!IsCurrencySign(d.ch)) scratch.append(text.substr(pos, d.len));
      pos += d.len;
    }
    s1 = scratch;
  }
  std::string_view t = TrimSpace(s1);
  std::string_view rupees;
  if (StripRupees(t, rupees)) return rupees;
  // Shorter text can hold neither a three-letter code nor a digit followed by "/-".
  if (t.size() < 3) return s1;
  if (t.size() > 3) {
    for (std::string_view code : kCurrencyCodes) {
      if (EqualsCode(t, code) && IsAsciiNonLetter(t[3])) return StripDash(t.substr(3));
      if (EqualsCode(t.substr(t.size() - 3), code) && IsAsciiNonLetter(t[t.size() - 4])) {
        return t.substr(0, t.size() - 3);
      }
    }
  }
  std::string_view dashless = StripDash(t);
  if (dashless.size() != t.size()) return dashless;
  return s1;
}

// Digit groups joined by sep: at least two groups, the first of one to three
// digits not starting with 0, the last of three, the middle ones of
// min_middle to three.
template <class Char>
bool Grouped(std::basic_string_view<Char> chars, Char sep, size_t min_middle) {
  size_t groups = 0;
  size_t len = 0;
  bool first_zero = false;
  // The extra pass at i == chars.size() closes the last group; the size is tested first, so
  // nothing is read beyond the end.
  for (size_t i = 0; i <= chars.size(); ++i) {
    if (i == chars.size() || chars[i] == sep) {
      if (groups == 0) {
        if (len < 1 || len > 3 || first_zero) return false;
      } else if (i < chars.size()) {
        if (len < min_middle || len > 3) return false;
      } else if (len != 3) {
        return false;
      }
      ++groups;
      len = 0;
      continue;
    }
    // The unsigned cast keeps a char byte of 0x80 or more from being sign-extended into a huge
    // code point.
    int v = DigitValue(static_cast<char32_t>(static_cast<std::make_unsigned_t<Char>>(chars[i])));
    if (v < 0) return false;
    if (groups == 0 && len == 0) first_zero = v == 0;
    ++len;
  }
  return groups >= 2;
}

void AppendChars(std::string_view text, std::u32string& out, bool drop_space_and_signs) {
  for (size_t pos = 0; pos < text.size();) {
    DecodedChar d = DecodeUtf8(text, pos);
    pos += d.len;
    if (drop_space_and_signs && (IsSpace(d.ch) || IsCurrencySign(d.ch))) continue;
    out += d.ch;
  }
}

// The characters of a number without signs and decoration, or false.
bool NumberCore(std::string_view text, std::u32string& out) {
  thread_local std::string scratch;
  std::string_view s = TrimSpace(StripCurrencyView(text, scratch));
  out.clear();
  for (size_t pos = 0; pos < s.size();) {
    DecodedChar d = DecodeUtf8(s, pos);
    pos += d.len;
    if (!IsSpace(d.ch)) out += d.ch;
  }
  size_t begin = 0;
  size_t end = out.size();
  if (end >= 2 && out[0] == U'(' && out[end - 1] == U')') {
    ++begin;
    --end;
  }
  if (end > begin && out[end - 1] == U'%') --end;
  if (end > begin && (out[begin] == U'+' || out[begin] == U'-')) ++begin;
  // The tail is cut before the head because end is an index into the string as it was before the
  // head is removed.
  out.erase(end);
  out.erase(0, begin);
  std::u32string_view v = out;
  bool digit = false;
  for (char32_t c : v) {
    if (IsDigit(c)) {
      digit = true;
    } else if (c != U'.' && c != U',') {
      return false;
    }
  }
  return digit;
}

template <class Char>
bool AllDigits(std::basic_string_view<Char> chars) {
  if (chars.empty()) return false;
  for (Char c : chars) {
    if (!IsDigit(static_cast<char32_t>(static_cast<std::make_unsigned_t<Char>>(c)))) return false;
  }
  return true;
}

Decimal::Wide Pow10(int n) {
  Decimal::Wide p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

// Digits come out lowest first and are then written in reverse. The do-while form makes zero give
// "0" rather than nothing.
void AppendWide(std::string& out, Decimal::Wide v) {
  char buf[40];
  size_t n = 0;
  do {
    buf[n++] = static_cast<char>('0' + static_cast<int>(v % 10));
    v /= 10;
  } while (v != 0);
  while (n > 0) out += buf[--n];
}

}  // namespace

// Accepts decimal digits of any script through ICU, but not other numeric characters such as
// superscripts; returns -1 for these. ASCII is settled without the lookup.
int DigitValue(char32_t c) {
  if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
  if (c < 128) return -1;
  if (u_charType(static_cast<UChar32>(c)) != U_DECIMAL_DIGIT_NUMBER) return -1;
  return u_charDigitValue(static_cast<UChar32>(c));
}

// Leading zeros are not counted in digit_count_, so zero is the value with no counted digits,
// however many zeros were written.
bool Decimal::IsZero() const { return digit_count_ == 0; }

std::string Decimal::CoefficientText() const {
  if (digit_count_ > kSmallDigits) return big_;
  std::string out;
  AppendWide(out, small_);
  return out;
}

// A value is whole when its fraction digits are all zero: "12.00" has coefficient 1200 and
// exponent -2, and 1200 % 100 is 0.
bool Decimal::IsWhole() const {
  if (exponent_ >= 0 || IsZero()) return true;
  int32_t frac = -exponent_;
  if (frac >= digit_count_) return false;  // the leading digit is not zero
  if (digit_count_ <= kSmallDigits) return small_ % Pow10(frac) == 0;
  for (size_t i = big_.size() - static_cast<size_t>(frac); i < big_.size(); ++i) {
    if (big_[i] != '0') return false;
  }
  return true;
}

// The magnitude cut toward zero; the sign is left out, so -7.9 gives 7.
Decimal::Wide Decimal::IntegerPart() const {
  if (IsZero()) return 0;
  if (exponent_ >= 0) return small_ * Pow10(exponent_);  // at most 31 digits in all
  // Number of digits before the point: 12.345 has 5 digits and exponent -3, so 2. For 0.05 it is 1
  // - 2 = -1, and the integer part is 0.
  int32_t int_digits = digit_count_ + exponent_;
  if (int_digits <= 0) return 0;
  if (digit_count_ <= kSmallDigits) return small_ / Pow10(-exponent_);
  Wide v = 0;
  for (int32_t i = 0; i < int_digits; ++i)
    v = v * 10 + static_cast<Wide>(big_[static_cast<size_t>(i)] - '0');
  return v;
}

// Writes the value without an exponent and keeps the written trailing zeros: "1.50" stays "1.50"
// and "0.00" stays "0.00". A coefficient shorter than the fraction is padded, so 5 with exponent
// -3 gives "0.005".
std::string Decimal::Text() const {
  std::string digits = CoefficientText();
  std::string out = negative_ ? "-" : "";
  if (exponent_ >= 0) {
    out += digits;
    if (!IsZero()) out.append(static_cast<size_t>(exponent_), '0');
    return out;
  }
  auto frac = static_cast<size_t>(-exponent_);
  if (digits.size() <= frac) {
    out += "0.";
    out.append(frac - digits.size(), '0');
    out += digits;
  } else {
    out += digits.substr(0, digits.size() - frac);
    out += '.';
    out += digits.substr(digits.size() - frac);
  }
  return out;
}

// Reads sign, digits with at most one point, and an optional exponent, and must use up the whole
// text. "-0.0120e2" has 4 fraction digits and coefficient 120, so the exponent is 2 - 4 = -2 and
// the value -1.20. A digit is needed on just one side of the point, so ".5" and "5." are read.
// Underscores are skipped wherever they stand.
std::optional<Decimal> ParseDecimalText(std::string_view text) {
  std::string_view t = TrimSpace(text);
  size_t pos = 0;
  // The next character, underscores skipped; 0 at the end.
  auto next = [&](size_t& len) -> char32_t {
    while (pos < t.size() && t[pos] == '_') ++pos;
    if (pos >= t.size()) {
      len = 0;
      return 0;
    }
    DecodedChar d = DecodeUtf8(t, pos);
    len = d.len;
    return d.ch;
  };
  Decimal d;
  size_t len = 0;
  char32_t c = next(len);
  if (len == 0) return std::nullopt;
  bool minus = false;
  if (c == U'+' || c == U'-') {
    minus = c == U'-';
    pos += len;
    c = next(len);
  }
  int64_t digits = 0;
  int64_t frac_digits = 0;
  bool point = false;
  while (len > 0) {
    int v = DigitValue(c);
    if (v >= 0) {
      ++digits;
      if (point) ++frac_digits;
      // Zeros before the first non-zero digit are left out of the coefficient, but have already
      // been counted in digits and frac_digits, so "0" is still a number and "0.05" gets the right
      // exponent.
      if (d.digit_count_ > 0 || v != 0) {
        if (d.digit_count_ >= kMaxSignificantDigits) return std::nullopt;
        if (d.digit_count_ < kSmallDigits) {
          d.small_ = d.small_ * 10 + static_cast<unsigned>(v);
        } else {
          // At the 39th digit the 38 gathered so far move to big_ as text, and further digits are
          // appended there.
          if (d.digit_count_ == kSmallDigits) AppendWide(d.big_, d.small_);
          d.big_ += static_cast<char>('0' + v);
        }
        ++d.digit_count_;
      }
    } else if (c == U'.' && !point) {
      point = true;
    } else {
      break;
    }
    pos += len;
    c = next(len);
  }
  if (digits == 0) return std::nullopt;
  int64_t exp_value = 0;
  if (len > 0 && (c == U'e' || c == U'E')) {
    pos += len;
    c = next(len);
    bool exp_minus = false;
    if (len > 0 && (c == U'+' || c == U'-')) {
      exp_minus = c == U'-';
      pos += len;
      c = next(len);
    }
    int exp_digits = 0;
    while (len > 0) {
      int v = DigitValue(c);
      if (v < 0) break;
      exp_value = exp_value * 10 + v;
      // Checked inside the loop, since a long run of exponent digits would overflow exp_value
      // before the final range check.
      if (exp_value > kMaxExponentValue) return std::nullopt;
      ++exp_digits;
      pos += len;
      c = next(len);
    }
    if (exp_digits == 0) return std::nullopt;
    if (exp_minus) exp_value = -exp_value;
  }
  if (len > 0) return std::nullopt;
  int64_t exponent = exp_value - frac_digits;
  // Power of ten of the first significant digit: 123.4 has coefficient 1234 and exponent -1, so -1
  // + 4 - 1 = 2. Zero has no such digit and is judged by its exponent, so "0e31" is refused. With
  // at most 4300 digits this also keeps the exponent small enough for the 32-bit cast below.
  int64_t leading = d.digit_count_ == 0 ? exponent : exponent + d.digit_count_ - 1;
  if (leading < -kMaxLeadingPower || leading > kMaxLeadingPower) return std::nullopt;
  d.exponent_ = static_cast<int32_t>(exponent);
  // Zero never carries a sign, so "-0" prints as "0".
  d.negative_ = minus && d.digit_count_ > 0;
  return d;
}

std::string StripCurrency(std::string_view text) {
  std::string scratch;
  return std::string(StripCurrencyView(text, scratch));
}

// Gives the code a text names by sign, by rupee notation or by letters, or "" when it names none
// or a sign contradicts another mark: "€5 EUR" gives "EUR", "£500/-" gives "". The signs '$' and
// '¥' are stripped elsewhere but settle no code here. Results point to literals, so they outlive
// text.
std::string_view WrittenCurrency(std::string_view text) {
  std::string_view named;
  for (size_t pos = 0; pos < text.size();) {
    const DecodedChar d = DecodeUtf8(text, pos);
    pos += d.len;
    std::string_view code;
    if (d.ch == U'\u00A3') code = "GBP";
    if (d.ch == U'\u20AC') code = "EUR";
    if (d.ch == U'\u20B9') code = "INR";
    if (code.empty()) continue;
    if (!named.empty() && named != code) return "";
    named = code;
  }
  const std::string_view t = TrimSpace(text);
  std::string_view code;
  std::string_view rest;
  if (StripRupees(t, rest) || StripDash(t).size() != t.size()) code = "INR";
  if (code.empty() && t.size() > 3) {
    for (std::string_view known : kCurrencyCodes) {
      if ((EqualsCode(t, known) && IsAsciiNonLetter(t[3])) ||
          (EqualsCode(t.substr(t.size() - 3), known) && IsAsciiNonLetter(t[t.size() - 4]))) {
        code = known;
      }
    }
  }
  if (code.empty()) return named;
  return named.empty() || named == code ? code : "";
}

// Checks that commas group thousands, in threes or in the Indian way with middle groups of two:
// "1,234.56" and "12,34,567" pass, "1,23" fails.
bool CommasValid(std::string_view text) {
  if (text.find(',') == std::string_view::npos) return true;
  // Separate from the buffers in ParseNumber, whose text may be a view into one of those while
  // this runs.
  thread_local std::string scratch;
  thread_local std::u32string chars;
  std::string_view s = StripCurrencyView(text, scratch);
  chars.clear();
  AppendChars(s, chars, /*drop_space_and_signs=*/true);
  size_t first = chars.find(U',');
  size_t last = chars.rfind(U',');
  if (first == std::u32string::npos) return true;
  auto in_run = [](char32_t c) { return c == U',' || IsDigit(c); };
  // The run of digits and commas around the commas is widened both ways and checked as a whole.
  // Anything else between the first and last comma, such as the point in "1,234.5,678", makes
  // Grouped fail.
  size_t start = first;
  while (start > 0 && in_run(chars[start - 1])) --start;
  size_t end = last + 1;
  while (end < chars.size() && in_run(chars[end])) ++end;
  // A comma after a decimal point cannot group thousands, so "1.234,567" is refused.
  if (start > 0 && chars[start - 1] == U'.') return false;
  return Grouped(std::u32string_view(chars).substr(start, end - start), U',', 2);
}

namespace {

// Removes the scale that closes an amount ("1.2M", "850 K", "2.5bn") from `s`, and returns its
// power of ten; 0, leaving `s` as it is, when it closes with none or no digit stands before it.
int StripScale(std::string_view& s) {
  static constexpr std::pair<std::string_view, int> kScales[] = {
      {"bn", 9}, {"mn", 6}, {"k", 3}, {"m", 6}, {"b", 9}};
  const std::string_view t = TrimSpace(s);
  for (const auto& [mark, power] : kScales) {
    if (t.size() <= mark.size()) continue;
    const std::string_view tail = t.substr(t.size() - mark.size());
    if (!std::equal(tail.begin(), tail.end(), mark.begin(),
                    [](char a, char b) { return (a | 0x20) == b; })) {
      continue;
    }
    const std::string_view rest = TrimSpace(t.substr(0, t.size() - mark.size()));
    // Requiring a digit right before the mark keeps longer endings out: "5mm" leaves "5m" and is
    // not scaled.
    if (rest.empty() || rest.back() < '0' || rest.back() > '9') continue;
    s = rest;
    return power;
  }
  return 0;
}

}  // namespace

std::optional<Decimal> ParseNumber(std::string_view text) {
  // Plain numbers (ASCII digits, point, sign, exponent, underscores) hold
  // nothing that currency stripping, space or comma removal would change.
  bool plain_number = !text.empty();
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E' ||
          c == '_')) {
      plain_number = false;
      break;
    }
  }
  if (plain_number) return ParseDecimalText(text);
  thread_local std::string stripped;
  thread_local std::string compact;
  const std::string_view trimmed = TrimSpace(text);
  std::string_view s = StripCurrencyView(trimmed, stripped);
  // Compared with the trimmed text, because against text the outer white space alone would pass
  // for a currency.
  const bool currency = s.size() != trimmed.size();
  bool negate = false;
  // Accounting parentheses enclose the whole amount, its scale too ("($1.2M)").
  if (const std::string_view t = TrimSpace(s);
      t.size() >= 2 && t.front() == '(' && t.back() == ')') {
    s = t.substr(1, t.size() - 2);
    negate = true;
  }
  // An amount with its currency may close with its scale ("$1.2M", "€850K", "USD 2.5bn"); a
  // bare "12M" may be a size or a code, and is no number.
  const int scale = currency ? StripScale(s) : 0;
  // Joins numbers grouped by spaces, "1 234 567". Other white space inside is kept and makes the
  // parse fail.
  if (s.find(' ') != std::string_view::npos) {
    compact.clear();
    for (char c : s) {
      if (c != ' ') compact += c;
    }
    s = compact;
  }
  // Has to come before the commas are dropped, or "1,23" would read as 123.
  if (!CommasValid(s)) return std::nullopt;
  thread_local std::string plain;
  if (s.find(',') != std::string_view::npos) {
    plain.clear();
    for (char c : s) {
      if (c != ',') plain += c;
    }
    s = plain;
  }
  std::optional<Decimal> d = ParseDecimalText(s);
  // Parentheses negate what they enclose: (-5) reads as 5.
  if (d && negate && !d->IsZero()) d->negative_ = !d->negative_;
  // A scale only shifts the exponent, so no digit is lost: "$1.2M" is 12 with exponent -1, which
  // becomes 5, giving 1200000.
  if (d && scale != 0 && !d->IsZero()) d->exponent_ += scale;
  return d;
}

namespace {

// Classes the characters of a number core (signs and decoration removed).
template <class Char>
SeparatorClass ClassifyCore(std::basic_string_view<Char> v) {
  const Char comma = static_cast<Char>(',');
  const Char point = static_cast<Char>('.');
  size_t commas = 0;
  size_t points = 0;
  size_t last_comma = 0;
  size_t last_point = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] == comma) {
      ++commas;
      last_comma = i;
    } else if (v[i] == point) {
      ++points;
      last_point = i;
    }
  }
  // A single mark could be either when one to three digits stand before it, not starting with 0,
  // and exactly three after: "1,234" is ambiguous, while "0,234", "1234,567" and "1,23" are
  // decimals.
  auto ambiguous_at = [&](size_t sep) {
    return v.size() - sep - 1 == 3 && sep >= 1 && sep <= 3 &&
           DigitValue(static_cast<char32_t>(static_cast<std::make_unsigned_t<Char>>(v[0]))) != 0;
  };
  if (commas == 0 && points == 0) return kNoSeparator;
  if (points == 0) {
    if (commas == 1) {
      if (last_comma == 0 || last_comma == v.size() - 1) return kNotNumber;
      return ambiguous_at(last_comma) ? kAmbiguousComma : kCommaDecimal;
    }
    return Grouped(v, comma, 2) ? kPointDecimal : kNotNumber;
  }
  if (commas == 0) {
    if (points == 1) {
      if (last_point == v.size() - 1) return kNotNumber;
      return ambiguous_at(last_point) ? kAmbiguousPoint : kPointDecimal;
    }
    return Grouped(v, point, 3) ? kCommaDecimal : kNotNumber;
  }
  if (last_comma > last_point) {
    if (commas == 1 && AllDigits(v.substr(last_comma + 1)) &&
        Grouped(v.substr(0, last_comma), point, 3)) {
      return kCommaDecimal;
    }
    return kNotNumber;
  }
  if (points == 1 && AllDigits(v.substr(last_point + 1)) &&
      Grouped(v.substr(0, last_point), comma, 2)) {
    return kPointDecimal;
  }
  return kNotNumber;
}

// The number core of a short plain ASCII cell made only of digits, points,
// commas, signs, parentheses, percent signs and spaces, without the general
// currency stripping (which cannot change such a cell). A cell holding a
// letter that no currency code or rupee prefix contains is no number. Returns
// false when the cell needs the full reading.
constexpr size_t kQuickCellBytes = 64;

// On false, buf and len mean nothing. On true with not_number set, the scan stopped early and buf
// is incomplete. buf must have room for kQuickCellBytes.
bool QuickCore(std::string_view text, char* buf, size_t& len, bool& not_number) {
  not_number = false;
  if (text.size() > kQuickCellBytes) return false;
  len = 0;
  for (char c : text) {
    auto b = static_cast<unsigned char>(c);
    if (b >= 0x80) return false;
    if ((c >= '0' && c <= '9') || c == '.' || c == ',' || c == '(' || c == ')' || c == '%' ||
        c == '+' || c == '-') {
      buf[len++] = c;
    } else if (c == ' ' || (b >= 0x09 && b <= 0x0D) || (b >= 0x1C && b <= 0x1F)) {
      // White space is dropped by the number core.
    } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      // Holds the letters of "Rs" and of kCurrencyCodes. A new code needs its letters here, or
      // cells that carry it are classed as no number.
      if (std::string_view("rsgbpeuind").find(static_cast<char>(c | 0x20)) ==
          std::string_view::npos) {
        not_number = true;
        return true;
      }
      return false;
    } else if (c == '/') {
      // Only a "/-" suffix can take a solidus away; it is found after
      // trimming, so white space of any kind may follow it.
      if (TrimSpace(text).ends_with("/-")) return false;
      not_number = true;
      return true;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

// The class concerns separators and does not promise that ParseNumber reads the cell: "5%" has no
// separator, yet ParseNumber refuses it.
SeparatorClass ClassifySeparators(std::string_view text) {
  // Whole numbers written as plain digits are the commonest numeric cells.
  if (!text.empty() &&
      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return kNoSeparator;
  }
  char buf[kQuickCellBytes];
  size_t len = 0;
  bool not_number = false;
  if (QuickCore(text, buf, len, not_number)) {
    if (not_number) return kNotNumber;
    std::string_view v(buf, len);
    // The same order of removal as in NumberCore; the two must stay in step so that a cell's class
    // does not depend on the route taken.
    if (v.size() >= 2 && v.front() == '(' && v.back() == ')') v = v.substr(1, v.size() - 2);
    if (!v.empty() && v.back() == '%') v.remove_suffix(1);
    if (!v.empty() && (v.front() == '+' || v.front() == '-')) v.remove_prefix(1);
    bool digit = false;
    for (char c : v) {
      if (c >= '0' && c <= '9') {
        digit = true;
      } else if (c != '.' && c != ',') {
        return kNotNumber;
      }
    }
    return digit ? ClassifyCore(v) : kNotNumber;
  }
  thread_local std::u32string chars;
  if (!NumberCore(text, chars)) return kNotNumber;
  return ClassifyCore(std::u32string_view(chars));
}

core::DecimalDecision DecideDecimals(std::span<const std::string_view> values, bool semicolon_file,
                                     bool from_workbook) {
  return DecideDecimals(
      values.size(), [&](size_t i) { return values[i]; }, semicolon_file, from_workbook);
}

void DecimalTally::Count(std::string_view value, bool from_workbook) {
  std::string_view trimmed = TrimSpace(value);
  if (trimmed.empty()) return;
  ++non_blank;
  SeparatorClass cls = ClassifySeparators(value);
  // In a workbook a point without commas is not taken as evidence of the written convention; the
  // cell still counts as numeric. "1,234.5" keeps its class because it has a comma.
  if (from_workbook && (cls == kAmbiguousPoint ||
                        (cls == kPointDecimal && trimmed.find(',') == std::string_view::npos))) {
    cls = kNoSeparator;
  }
  if (cls == kNotNumber) return;
  ++numeric;
  if (cls == kCommaDecimal) {
    // The old count is tested as it is raised, so the example stays that of the first such cell.
    if (comma++ == 0) comma_example = trimmed;
  } else if (cls == kPointDecimal) {
    if (point++ == 0) point_example = trimmed;
  } else if (cls == kAmbiguousComma || cls == kAmbiguousPoint) {
    if (ambiguous++ == 0) ambiguous_example = trimmed;
    if (cls == kAmbiguousComma) ++ambiguous_commas;
  }
}

// Joins the tally of a later stretch of cells. The examples are settled before the sums, since the
// zero tests need this tally's own counts.
void DecimalTally::Add(const DecimalTally& later) {
  if (comma == 0) comma_example = later.comma_example;
  if (point == 0) point_example = later.point_example;
  if (ambiguous == 0) ambiguous_example = later.ambiguous_example;
  non_blank += later.non_blank;
  numeric += later.numeric;
  comma += later.comma;
  point += later.point;
  ambiguous += later.ambiguous;
  ambiguous_commas += later.ambiguous_commas;
}

core::DecimalDecision DecimalTally::Decide(bool semicolon_file) const {
  // Under four fifths numeric the column gets the empty decision: 7 of 10 non-blank cells is too
  // few.
  if (numeric == 0 || static_cast<double>(numeric) < 0.8 * static_cast<double>(non_blank))
    return {};
  core::DecimalDecision out;
  out.comma = comma;
  out.point = point;
  out.ambiguous = ambiguous;
  out.comma_example = comma_example;
  out.point_example = point_example;
  out.ambiguous_example = ambiguous_example;
  if (comma > 0 && point > 0) {
    out.convention = "mixed";
  } else if (comma > 0) {
    // Next to "3,5", a cell like "1,234" may be a decimal or a grouped thousand, so the column is
    // mixed unless the semicolon file settles it. Ambiguous points do not matter here, as they
    // read as grouping.
    out.convention = ambiguous_commas == 0 || semicolon_file ? "comma" : "mixed";
  } else if (point == 0 && ambiguous > 0 && semicolon_file) {
    out.convention = "ambiguous";
  }
  return out;
}

// Calls value_at twice for an index when the scan runs to the end, so it must give the same text
// both times.
core::DecimalDecision DecideDecimals(size_t count,
                                     const std::function<std::string_view(size_t)>& value_at,
                                     bool semicolon_file, bool from_workbook) {
  int64_t total_non_blank = 0;
  for (size_t i = 0; i < count; ++i) {
    if (!TrimSpace(value_at(i)).empty()) ++total_non_blank;
  }
  const double needed = 0.8 * static_cast<double>(total_non_blank);
  DecimalTally tally;
  for (size_t i = 0; i < count; ++i) {
    // Once even an all-numeric rest cannot reach the share, the decision is
    // the empty one whatever the rest holds.
    if (static_cast<double>(tally.numeric + total_non_blank - tally.non_blank) < needed) return {};
    tally.Count(value_at(i), from_workbook);
  }
  return tally.Decide(semicolon_file);
}

// Meant for cells of a column already held to be comma-decimal, since it settles ambiguous cells
// that way: "1,234" becomes "1.234", and "1.234" becomes "1234" unless it comes from a workbook.
// "1.234,56" becomes "1234.56"; point-decimal cells are returned as they are.
std::string ToDecimalPoint(std::string_view text, bool from_workbook) {
  SeparatorClass cls = ClassifySeparators(text);
  bool rewrite =
      cls == kCommaDecimal || cls == kAmbiguousComma || (cls == kAmbiguousPoint && !from_workbook);
  if (!rewrite) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '.') continue;
    out += c == ',' ? '.' : c;
  }
  return out;
}

// Looks at the magnitude alone and ignores any fraction: 9223372036854775807 passes, while 2^63 is
// refused with either sign.
bool FitsBigint(const Decimal& d) {
  constexpr Decimal::Wide kLimit = Decimal::Wide{1} << 63;
  return d.IntegerPart() < kLimit;
}

// Writes coefficient and exponent as text, 12.5 as "125e-1", and lets from_chars round once to the
// nearest double. Scaling in floating point would round more than once.
double Float(const Decimal& d) {
  thread_local std::string buf;
  buf.clear();
  if (d.negative_) buf += '-';
  if (d.digit_count_ > kSmallDigits) {
    buf += d.big_;
  } else {
    AppendWide(buf, d.small_);
  }
  buf += 'e';
  char exp[16];
  auto [end, ec] = std::to_chars(exp, exp + sizeof(exp), d.exponent_);
  buf.append(exp, static_cast<size_t>(end - exp));
  double out = 0;
  std::from_chars(buf.data(), buf.data() + buf.size(), out);
  return out;
}

// "1" and "0" are booleans here too, so a caller that prefers numbers has to try those first.
std::optional<bool> ParseBool(std::string_view text) {
  std::string lowered = core::LowerText(TrimSpace(text));
  if (lowered == "1" || lowered == "y" || lowered == "yes" || lowered == "true") return true;
  if (lowered == "0" || lowered == "n" || lowered == "no" || lowered == "false") return false;
  return std::nullopt;
}

// The strict reading: text that ParseNumber would accept after clean-up, such as "1,200", "(5)",
// "$5" or "1 234", gives nothing. Exponents and underscores still pass.
std::optional<Decimal> ReadDecimal(std::string_view text) {
  text = core::TrimSpace(text);
  if (text.empty()) return std::nullopt;
  for (size_t pos = 0; pos < text.size();) {
    const core::DecodedChar d = core::DecodeUtf8(text, pos);
    pos += d.len;
    switch (d.ch) {
      case '(':
      case ')':
      case '$':
      case ',':
      case U'\u20B9':
      case U'\u00A3':
      case U'\u20AC':
      case U'\u00A5':
        return std::nullopt;
      default:
        if (ks::IsSpace(d.ch)) return std::nullopt;
    }
  }
  // Catches the currency marks that the character scan lets through: letter codes, as in "5USD",
  // and a closing "/-".
  if (StripCurrency(text) != text) return std::nullopt;
  return ParseNumber(text);
}

}  // namespace ks::files::readers
