/*
 * Decides which CSV cells get a leading quote. Cell looks at the first character and, if it is a
 * trigger, asks ReadsAsNumber whether the whole text is a number; StrictCell skips that question.
 * ReadsAsNumber checks the syntax itself while building a copy without underscores, and uses
 * strtod only to find out whether the value overflows.
 */
#include "csvsafe/csvsafe.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace ks::csvsafe {
namespace {

bool IsTrigger(char c) {
  return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

bool IsHexDigit(char c) {
  return IsDecimalDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// `lower` must already be in lower case, as only `a` is folded, and only for the letters A to Z.
bool EqualsIgnoreCase(std::string_view a, std::string_view lower) {
  if (a.size() != lower.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char c = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + 32) : a[i];
    if (c != lower[i]) return false;
  }
  return true;
}

// Reads digits (of the given kind) with at most one point when allowed,
// letting a single underscore stand between two digits (or right after a
// hexadecimal prefix). Appends what it reads, underscores left out, to out.
bool ReadDigits(std::string_view s, size_t& pos, bool (*digit)(char), bool allow_point,
                bool after_prefix, std::string& out, size_t& count) {
  bool point = false;
  // Starting as true after a prefix is what lets "0x_1p0" through.
  bool prev_digit = after_prefix;
  count = 0;
  while (pos < s.size()) {
    char c = s[pos];
    if (digit(c)) {
      out += c;
      ++count;
      prev_digit = true;
    } else if (c == '_') {
      // An underscore needs a digit on both sides: "1_000" passes, while "_1", "1_", "1__0" and
      // "1_.5" fail.
      if (!prev_digit || pos + 1 >= s.size() || !digit(s[pos + 1])) return false;
      prev_digit = false;
    } else if (c == '.' && allow_point && !point) {
      point = true;
      out += c;
      prev_digit = false;
    } else {
      // Leaves pos on the first character not read. A second point also stops here, so "1.2.3" is
      // later refused as not fully read.
      break;
    }
    ++pos;
  }
  // True does not mean a digit was found: "." gets here with count 0, so callers test count too.
  return true;
}

// Expects pos on the exponent letter and writes 'e' whichever letter it was. The digits are
// decimal for hexadecimal numbers as well.
bool ReadExponent(std::string_view s, size_t& pos, std::string& out) {
  out += 'e';
  ++pos;
  if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) out += s[pos++];
  size_t count = 0;
  if (!ReadDigits(s, pos, IsDecimalDigit, false, false, out, count)) return false;
  return count > 0;
}

}  // namespace

bool ReadsAsNumber(std::string_view text) {
  if (text.empty()) return false;
  size_t pos = 0;
  bool signed_text = text[0] == '+' || text[0] == '-';
  std::string_view body = signed_text ? text.substr(1) : text;
  if (EqualsIgnoreCase(body, "inf") || EqualsIgnoreCase(body, "infinity")) return true;
  // A signed "-nan" is not accepted here and fails further down, because it has no digits.
  if (!signed_text && EqualsIgnoreCase(body, "nan")) return true;

  std::string clean;
  if (signed_text) clean += text[pos++];
  if (text.size() - pos >= 2 && text[pos] == '0' &&
      (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
    clean += "0x";
    pos += 2;
    size_t count = 0;
    if (!ReadDigits(text, pos, IsHexDigit, true, true, clean, count) || count == 0) return false;
    // A hexadecimal number must have a binary exponent: "0x1p4" reads as 16, but "0x10" is not a
    // number here.
    if (pos >= text.size() || (text[pos] != 'p' && text[pos] != 'P')) return false;
    clean += 'p';
    std::string exponent;
    if (!ReadExponent(text, pos, exponent)) return false;
    // Drops the 'e' that ReadExponent put in front, as the 'p' is already there: "0x1p-2" gives
    // "e-2", and "-2" is appended.
    clean += exponent.substr(1);
  } else {
    size_t count = 0;
    if (!ReadDigits(text, pos, IsDecimalDigit, true, false, clean, count) || count == 0)
      return false;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
      if (!ReadExponent(text, pos, clean)) return false;
    }
  }
  // Anything left over makes the text no number, so "-1+A1" is refused and Cell quotes it.
  if (pos != text.size()) return false;
  errno = 0;
  double value = std::strtod(clean.c_str(), nullptr);
  // Too large in magnitude is not a number; too small reads as zero.
  return !std::isinf(value);
}

std::string Cell(std::string_view text) {
  // "-12.5" is returned as it is, while "-12.5+A1" becomes "'-12.5+A1".
  if (text.empty() || !IsTrigger(text[0]) || ReadsAsNumber(text)) return std::string(text);
  std::string out = "'";
  out += text;
  return out;
}

std::vector<std::string> Cells(std::span<const std::string> cells) {
  std::vector<std::string> out;
  out.reserve(cells.size());
  for (const std::string& cell : cells) out.push_back(Cell(cell));
  return out;
}

std::string StrictCell(std::string_view text) {
  if (text.empty() || !IsTrigger(text.front())) return std::string(text);
  std::string out = "'";
  out.append(text);
  return out;
}

}  // namespace ks::csvsafe
