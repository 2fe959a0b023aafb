/*
 * Writes numbers and JSON values in fixed text forms and reads numbers back from text. Rounding
 * and digit output go through Printf, while the shortest float text comes from RoundTripFloat.
 * JSON values are walked recursively by templates that serve both nlohmann types, one pair for
 * display text and one for JSON text. Reading runs in stages: AsciiNumberText normalises the
 * characters, FloatSyntax checks the shape, and only then does strtod convert. The functions keep
 * no state between calls.
 */
#include "files/core/number_forms.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "base/text.h"
#include "files/core/text_forms.h"
#include "files/core/unicode.h"

namespace ks::files::core {
namespace {

// Below this magnitude an integral double converts to int64 exactly.
constexpr double kInt64Exact = 1e18;
// Integral floats below this magnitude are written as plain integers by the loader.
constexpr double kTwoTo53 = 9007199254740992.0;
// The largest 18-digit number, 999999999999999999, is below the int64 limit of about 9.22e18, so
// PlainInt can accumulate its digits without an overflow check.
constexpr size_t kMaxPlainIntDigits = 18;

// printf of glibc formats from the exact binary value and rounds ties to
// even, which is exactly the rounding these forms promise.
std::string Printf(const char* format, int places, double x) {
  // The largest finite double has 309 integer digits, so this buffer holds any value at modest
  // places. A longer result is formatted a second time into a string of the length the first call
  // reported.
  char buf[400];
  const int len = std::snprintf(buf, sizeof buf, format, places, x);
  if (len >= 0 && static_cast<size_t>(len) < sizeof buf)
    return std::string(buf, static_cast<size_t>(len));
  // The extra byte is for the terminating NUL that snprintf writes; the resize afterwards drops it
  // from the result.
  std::string big(static_cast<size_t>(len) + 1, '\0');
  std::snprintf(big.data(), big.size(), format, places, x);
  big.resize(static_cast<size_t>(len));
  return big;
}

// Declared ahead because ItemTextOf and ValueTextOf call each other for nested lists.
template <class Json>
std::string ValueTextOf(const Json& value);

template <class Json>
std::string ItemTextOf(const Json& value) {
  if (value.is_string()) return ReprText(value.template get_ref<const std::string&>());
  return ValueTextOf(value);
}

// Strings are bare at the top level but go through ReprText inside a list, so that a comma within
// an item cannot be taken for a separator. The list [1.0, null, true] gives "[1, None, True]". An
// object is dumped as JSON, so values inside it follow JSON spelling instead: null, not None.
template <class Json>
std::string ValueTextOf(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "None";
    case Json::value_t::boolean:
      return value.template get<bool>() ? "True" : "False";
    case Json::value_t::number_integer:
      return std::to_string(value.template get<int64_t>());
    case Json::value_t::number_unsigned:
      return std::to_string(value.template get<uint64_t>());
    case Json::value_t::number_float:
      return FloatValueText(value.template get<double>());
    case Json::value_t::string:
      return value.template get<std::string>();
    case Json::value_t::array: {
      std::string out = "[";
      bool first = true;
      for (const auto& item : value) {
        if (!first) out += ", ";
        first = false;
        out += ItemTextOf(item);
      }
      out += ']';
      return out;
    }
    default:
      return value.dump();
  }
}

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// The text trimmed of IsSpace, with digits of any script as ASCII digits and
// "_" between two digits dropped; nullopt for an empty text, a misplaced "_"
// or any other character above U+007F.
std::optional<std::string> AsciiNumberText(std::string_view text) {
  // Two flags carry the underscore rule: one must directly follow a digit, and pending_underscore
  // stays set until the next digit arrives. "1_000" becomes "1000", while "_1", "1__0" and "1_.5"
  // give nullopt.
  text = TrimSpace(text);
  if (text.empty()) return std::nullopt;
  std::string ascii;
  ascii.reserve(text.size());
  bool prev_digit = false;
  bool pending_underscore = false;
  for (size_t pos = 0; pos < text.size();) {
    size_t len;
    const char32_t c = ks::DecodeRune(text.substr(pos), &len);
    pos += len;
    const int digit = DigitVal(c);
    if (digit >= 0) {
      ascii += static_cast<char>('0' + digit);
      prev_digit = true;
      pending_underscore = false;
    } else if (c == '_') {
      if (!prev_digit || pending_underscore) return std::nullopt;
      pending_underscore = true;
      prev_digit = false;
    } else {
      // Other ASCII characters pass through unjudged: "1,000" leaves here unchanged and is refused
      // later by FloatSyntax.
      if (pending_underscore || c >= 0x80) return std::nullopt;
      ascii += static_cast<char>(c);
      prev_digit = false;
    }
  }
  // Catches an underscore at the very end, as in "1_", which no later character could reject.
  if (pending_underscore) return std::nullopt;
  return ascii;
}

// Folds only the ASCII letters of text; the second argument must already be in lower case, or its
// capitals can never match.
bool EqualsLower(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (size_t idx = 0; idx < text.size(); ++idx) {
    char c = text[idx];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != lower[idx]) return false;
  }
  return true;
}

// Appends to one shared string, so nested values build no temporary texts. Unlike ValueTextOf,
// floats keep their float look (1.0 stays "1.0"), so a reader can still tell them from integers.
template <class Json>
void WriteValueJsonOf(std::string& out, const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      out += "null";
      return;
    case Json::value_t::boolean:
      out += value.template get<bool>() ? "true" : "false";
      return;
    case Json::value_t::number_integer:
      out += std::to_string(value.template get<int64_t>());
      return;
    case Json::value_t::number_unsigned:
      out += std::to_string(value.template get<uint64_t>());
      return;
    case Json::value_t::number_float: {
      const double x = value.template get<double>();
      // Standard JSON has no spelling for these values, so a strict parser refuses output that
      // contains them. They are handled before RoundTripFloat, whose "inf" differs from the
      // spelling promised here.
      if (std::isnan(x))
        out += "NaN";
      else if (std::isinf(x))
        out += x > 0 ? "Infinity" : "-Infinity";
      else
        out += RoundTripFloat(x);
      return;
    }
    case Json::value_t::string:
      WriteStringJson(out, value.template get_ref<const typename Json::string_t&>());
      return;
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& item : value) {
        if (!first) out += ", ";
        first = false;
        WriteValueJsonOf(out, item);
      }
      out += ']';
      return;
    }
    case Json::value_t::object: {
      // A plain json object keeps its keys sorted; an ordered one its order.
      out += '{';
      bool first = true;
      for (const auto& [key, item] : value.items()) {
        if (!first) out += ", ";
        first = false;
        WriteStringJson(out, key);
        out += ": ";
        WriteValueJsonOf(out, item);
      }
      out += '}';
      return;
    }
    default:
      out += "null";
  }
}

}  // namespace

void WriteValueJson(std::string& out, const nlohmann::json& value) { WriteValueJsonOf(out, value); }
void WriteValueJson(std::string& out, const nlohmann::ordered_json& value) {
  WriteValueJsonOf(out, value);
}

// Rounds by printing and reading the text back, which avoids the error that scaling by a power of
// ten would add. At 0 places 2.5 prints as "2" and 3.5 as "4"; -0.4 prints as "-0" and comes back
// as negative zero.
double RoundHalfEven(int places, double x) {
  if (!std::isfinite(x)) return x;
  return std::strtod(Printf("%.*f", places, x).c_str(), nullptr);
}

std::string FormatG(double x) {
  // glibc would print a NaN whose sign bit is set as "-nan", so values that are not finite take
  // the other path.
  if (!std::isfinite(x)) return RoundTripFloat(x);
  return Printf("%.*g", 6, x);
}

std::string Group(std::string_view digits) {
  if (digits.size() < 4) return std::string(digits);
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  for (size_t idx = 0; idx < digits.size(); ++idx) {
    // A comma goes in where the digits still to come are a multiple of three: for "1234567" before
    // index 1 (six left) and index 4 (three left). A sign would count as a digit, turning "-123"
    // into "-,123", so callers strip it first.
    if (idx > 0 && (digits.size() - idx) % 3 == 0) out += ',';
    out += digits[idx];
  }
  return out;
}

std::string CommaFloat(int places, double x) {
  if (!std::isfinite(x)) return RoundTripFloat(x);
  std::string fixed = Printf("%.*f", places, x);
  std::string out;
  std::string_view rest = fixed;
  if (!rest.empty() && rest[0] == '-') {
    out += '-';
    rest.remove_prefix(1);
  }
  // With places 0 there is no point: find gives npos, the first substr then takes the whole text,
  // and nothing is appended after it.
  const size_t point = rest.find('.');
  out += Group(rest.substr(0, point));
  if (point != std::string_view::npos) out += rest.substr(point);
  return out;
}

std::string IntString(double x) {
  if (x == 0) return "0";
  if (std::fabs(x) < kInt64Exact) return std::to_string(static_cast<int64_t>(x));
  // "%.0f" writes every digit of the stored value, not the digits it was typed with: 1e23 gives
  // "99999999999999991611392".
  return Printf("%.*f", 0, x);
}

std::string FloatValueText(double x) {
  // The finite test is needed because trunc leaves an infinity unchanged, which would otherwise
  // count as integral.
  if (std::isfinite(x) && std::trunc(x) == x) return IntString(x);
  return RoundTripFloat(x);
}

std::string ValueText(const nlohmann::json& value) { return ValueTextOf(value); }
std::string ValueText(const nlohmann::ordered_json& value) { return ValueTextOf(value); }
std::string ItemText(const nlohmann::json& value) { return ItemTextOf(value); }
std::string ItemText(const nlohmann::ordered_json& value) { return ItemTextOf(value); }

// Digits on both sides of the point share one count, so "5." and ".5" pass while "." fails. An
// exponent mark needs at least one digit after it: "1e" and "1e+" fail.
bool FloatSyntax(std::string_view text) {
  size_t pos = 0;
  size_t mantissa_digits = 0;
  while (pos < text.size() && IsAsciiDigit(text[pos])) ++pos, ++mantissa_digits;
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    while (pos < text.size() && IsAsciiDigit(text[pos])) ++pos, ++mantissa_digits;
  }
  if (mantissa_digits == 0) return false;
  if (pos == text.size()) return true;
  if (text[pos] != 'e' && text[pos] != 'E') return false;
  ++pos;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
  size_t exponent_digits = 0;
  while (pos < text.size() && IsAsciiDigit(text[pos])) ++pos, ++exponent_digits;
  return exponent_digits > 0 && pos == text.size();
}

std::optional<double> TextFloat(std::string_view text) {
  std::optional<std::string> converted = AsciiNumberText(text);
  if (!converted) return std::nullopt;
  std::string& ascii = *converted;
  for (char& c : ascii) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  size_t signs = 0;
  while (signs < ascii.size() && (ascii[signs] == '+' || ascii[signs] == '-')) ++signs;
  // Counting the whole run of signs refuses "+-5" as well as "--5". One sign before "nan" is
  // accepted but has no effect on the result.
  if (signs > 1) return std::nullopt;
  const bool negative = signs == 1 && ascii[0] == '-';
  const std::string_view body = std::string_view(ascii).substr(signs);
  if (body == "inf" || body == "infinity") {
    return negative ? -std::numeric_limits<double>::infinity()
                    : std::numeric_limits<double>::infinity();
  }
  if (body == "nan") return std::numeric_limits<double>::quiet_NaN();
  // strtod alone would accept hexadecimal and stop quietly at the first bad character, reading
  // "1abc" as 1. The check has to come first, so that the whole text counts.
  if (!FloatSyntax(body)) return std::nullopt;
  // strtod gives the nearest double, HUGE_VAL on overflow and the nearest
  // subnormal or zero on underflow, as wanted.
  return std::strtod(ascii.c_str(), nullptr);
}

std::optional<double> ReadFloat(std::string_view text) {
  std::optional<std::string> ascii = AsciiNumberText(text);
  if (!ascii) return std::nullopt;
  std::string_view body = *ascii;
  if (body.find_first_of("xXpP") != std::string_view::npos) return std::nullopt;
  const bool signed_text = !body.empty() && (body[0] == '+' || body[0] == '-');
  const bool negative = signed_text && body[0] == '-';
  // Only one sign is removed. In "--5" the second stays in body, where FloatSyntax refuses it.
  if (signed_text) body.remove_prefix(1);
  if (EqualsLower(body, "inf") || EqualsLower(body, "infinity")) {
    return negative ? -std::numeric_limits<double>::infinity()
                    : std::numeric_limits<double>::infinity();
  }
  if (EqualsLower(body, "nan")) {
    if (signed_text) return std::nullopt;
    return std::numeric_limits<double>::quiet_NaN();
  }
  if (!FloatSyntax(body)) return std::nullopt;
  return std::strtod(ascii->c_str(), nullptr);
}

std::optional<int64_t> PlainInt(std::string_view text) {
  std::string_view digits = text;
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) digits.remove_prefix(1);
  // The limit counts characters, so leading zeros use it up too. Because digits is not empty past
  // this point, reading text[0] at the end is valid.
  if (digits.empty() || digits.size() > kMaxPlainIntDigits) return std::nullopt;
  for (char c : digits) {
    if (!IsAsciiDigit(c)) return std::nullopt;
  }
  int64_t value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return text[0] == '-' ? -value : value;
}

std::string Commas(std::string_view digits) {
  if (!digits.empty() && digits[0] == '-') return "-" + Group(digits.substr(1));
  return Group(digits);
}

std::string LoadValueText(const nlohmann::json& value) {
  if (value.is_number_float()) {
    const double x = value.get<double>();
    // From 2^53 on, neighbouring integers can share one double, so the digits are no longer
    // written out: 3.0 gives "3" but 1e16 gives "1e+16".
    if (std::isfinite(x) && std::trunc(x) == x && std::fabs(x) < kTwoTo53) {
      return std::to_string(static_cast<int64_t>(x));
    }
    return RoundTripFloat(x);
  }
  if (value.is_array()) {
    std::string out = "[";
    for (size_t idx = 0; idx < value.size(); ++idx) {
      if (idx > 0) out += ", ";
      // Recurses here rather than through ValueText, so the 2^53 bound holds in nested lists too;
      // ValueText would write 1e16 as "10000000000000000".
      out += value[idx].is_string() ? ReprText(value[idx].get_ref<const std::string&>())
                                    : LoadValueText(value[idx]);
    }
    return out + "]";
  }
  return ValueText(value);
}

std::vector<std::string> Strs(const nlohmann::json& value) {
  std::vector<std::string> out;
  if (!value.is_array()) return out;
  for (const auto& item : value) {
    // Skipped nulls leave no gap, so positions in the result need not match those in the list:
    // ["a", null, 2.0] gives "a" and "2".
    if (item.is_null()) continue;
    out.push_back(item.is_string() ? item.get<std::string>() : LoadValueText(item));
  }
  return out;
}

}  // namespace ks::files::core
