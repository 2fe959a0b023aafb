/*
 * Turns the raw pieces of a worksheet cell into the text callers see. ParseCell picks the pieces
 * out of an XML tree, and ParseCellParts then works out the style, the column and, by cell type,
 * the value. Numbers go through NumberTextInto, which tries quick readings of plain digits before
 * the general integer and float readings, and hands date-styled values to the date functions.
 * Shared strings are passed on as pointers into the book's table and are not copied. The column is
 * carried from one call to the next through `col`, so the cells of a row must be parsed in order.
 */
#include "files/readers/xlsx/cells.h"

#include <absl/strings/ascii.h>

#include <boost/multiprecision/cpp_int.hpp>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "base/errors.h"
#include "base/strings.h"
#include "files/core/text_forms.h"
#include "files/core/unicode.h"
#include "files/readers/xlsx/dates.h"
#include "files/readers/xlsx/errors.h"

namespace ks::files::readers::xlsx {

using core::TrimSpace;

namespace {

// Compared with the length left after underscores and the sign are dropped; leading zeros count.
constexpr size_t kMaxIntDigits = 4300;

[[noreturn]] void BadInt(std::string_view text) {
  throw ks::InvalidArgument(ks::StrCat("invalid literal for int() with base 10: '", text, "'"));
}

[[noreturn]] void BadFloat(std::string_view text) {
  throw ks::InvalidArgument(ks::StrCat("could not convert string to float: '", text, "'"));
}

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// A text of 1 to 18 ASCII digits and nothing else, read without allocating.
std::optional<int64_t> PlainInt(std::string_view s) {
  // Eighteen digits stay below 10^18, which fits in 64 bits, so the result of from_chars needs no
  // check.
  if (s.empty() || s.size() > 18 || !AllDigits(s)) return std::nullopt;
  int64_t v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

// Counts the ASCII digits at s[i...].
size_t DigitRun(std::string_view s, size_t i) {
  size_t n = 0;
  while (i + n < s.size() && absl::ascii_isdigit(s[i + n])) ++n;
  return n;
}

// The form writers use, [-]digits[.digits][e[+-]digits], read without
// allocating; nullopt for anything else, which the general reading takes.
std::optional<double> PlainFloat(std::string_view s) {
  // Forms such as "+1", ".5" and "5." are turned away here although they are valid; FloatTextValue
  // accepts them in its general reading.
  size_t i = !s.empty() && s[0] == '-' ? 1 : 0;
  size_t n = DigitRun(s, i);
  if (n == 0) return std::nullopt;
  i += n;
  if (i < s.size() && s[i] == '.') {
    n = DigitRun(s, i + 1);
    if (n == 0) return std::nullopt;
    i += 1 + n;
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    n = DigitRun(s, i);
    if (n == 0) return std::nullopt;
    i += n;
  }
  if (i != s.size()) return std::nullopt;
  double v = 0;
  // Correctly rounded, as strtod is; out of range falls to strtod's reading.
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // "1e999" is out of range for from_chars and gives nullopt; strtod later reads it as infinity.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

}  // namespace

size_t CodePoints(std::string_view s) {
  size_t n = 0;
  // Moves on by the length DecodeUtf8 reports, so the loop relies on that length never being 0.
  for (size_t i = 0; i < s.size(); i += core::DecodeUtf8(s, i).len) ++n;
  return n;
}

std::optional<int64_t> WholeNumber::ToInt64() const {
  uint64_t v = 0;
  auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  if (ec != std::errc() || p != digits.data() + digits.size()) return std::nullopt;
  if (negative) {
    // The negative range reaches one further than the positive: 9223372036854775808 is accepted
    // only with a minus sign.
    if (v > uint64_t{1} << 63) return std::nullopt;
    // Negated while still unsigned, because 2^63 has no positive int64_t form to negate.
    return static_cast<int64_t>(0 - v);
  }
  if (v > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
  return static_cast<int64_t>(v);
}

namespace {

// The whole number `text` holds, as int() reads one; nullopt when it holds
// none or has more than kMaxIntDigits digits, which `digit_count` tells apart.
std::optional<WholeNumber> ReadWholeNumber(std::string_view text, size_t& digit_count) {
  std::string s;
  // Underscores are dropped wherever they stand, so "1_000" reads as 1000.
  for (char c : TrimSpace(text)) {
    if (c != '_') s += c;
  }
  std::string_view rest = s;
  bool plus = false;
  if (!rest.empty() && rest[0] == '+') {
    rest.remove_prefix(1);
    plus = true;
  }
  // Counts whatever characters are left, digits or not. An overlong text is thus refused for its
  // length before its characters are looked at.
  digit_count = rest.size() - (!rest.empty() && rest[0] == '-' ? 1 : 0);
  if (digit_count > kMaxIntDigits) return std::nullopt;
  WholeNumber out;
  // At most one sign is taken: in "+-5" the minus stays in `rest` and AllDigits refuses it.
  if (!rest.empty() && rest[0] == '-' && !plus) {
    out.negative = true;
    rest.remove_prefix(1);
  }
  if (!AllDigits(rest)) return std::nullopt;
  // Leading zeros go and zero loses its sign, so each value has one form: "-007" is a negative
  // "7", and "-0" is plain "0". The boolean case in ParseCellParts relies on this when it compares
  // with "0".
  size_t first = rest.find_first_not_of('0');
  out.digits = first == std::string_view::npos ? "0" : std::string(rest.substr(first));
  if (out.digits == "0") out.negative = false;
  return out;
}

}  // namespace

std::optional<WholeNumber> WholeNumberValue(std::string_view text) {
  size_t digit_count = 0;
  return ReadWholeNumber(text, digit_count);
}

WholeNumber ParseWholeNumber(std::string_view text) {
  size_t digit_count = 0;
  std::optional<WholeNumber> out = ReadWholeNumber(text, digit_count);
  // Tested before `out`, since an overlong text also comes back as nullopt and would otherwise get
  // the message for a bad literal.
  if (digit_count > kMaxIntDigits) {
    throw ks::InvalidArgument(ks::StrCat("Exceeds the limit (", kMaxIntDigits,
                                         " digits) for integer string conversion: value has ",
                                         digit_count,
                                         " digits; use sys.set_int_max_str_digits() to increase "
                                         "the limit"));
  }
  if (!out) BadInt(text);
  return *std::move(out);
}

std::optional<double> FloatTextValue(std::string_view text) {
  // Most values are settled here, without the lower-case copy and the cleaned text built below.
  if (std::optional<double> plain = PlainFloat(text)) return *plain;
  std::string_view t = TrimSpace(text);
  const std::string lower = absl::AsciiStrToLower(ks::ToAbsl(t));
  if (lower.find("0x") != std::string::npos || lower.find('p') != std::string::npos) {
    return std::nullopt;
  }
  std::string_view body = lower;
  std::string clean;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
    clean += body[0];
    body.remove_prefix(1);
  }
  // The words are matched whole, after an optional sign, in any letter case.
  if (body == "inf" || body == "infinity" || body == "nan") {
    const double v = body == "nan" ? NAN : INFINITY;
    return clean == "-" ? -v : v;
  }
  // digits [. digits] [e [sign] digits], single underscores between digits.
  size_t i = 0;
  int mantissa_digits = 0;
  // Copies digits to `clean` and leaves out an underscore only when a digit stands on both sides.
  // "1_000.5" becomes "1000.5", while "1__0" stops at the first underscore and fails the final
  // length check.
  auto digit_run = [&](int& count) {
    while (i < body.size()) {
      if (absl::ascii_isdigit(body[i])) {
        clean += body[i++];
        ++count;
      } else if (body[i] == '_' && count > 0 && i + 1 < body.size() &&
                 absl::ascii_isdigit(body[i - 1]) && absl::ascii_isdigit(body[i + 1])) {
        ++i;
      } else {
        break;
      }
    }
  };
  digit_run(mantissa_digits);
  if (i < body.size() && body[i] == '.') {
    clean += body[i++];
    int frac = 0;
    digit_run(frac);
    mantissa_digits += frac;
  }
  // One digit on either side of the point is enough: "5." and ".5" pass, "." does not.
  if (mantissa_digits == 0) return std::nullopt;
  if (i < body.size() && body[i] == 'e') {
    clean += body[i++];
    if (i < body.size() && (body[i] == '+' || body[i] == '-')) clean += body[i++];
    int exp_digits = 0;
    digit_run(exp_digits);
    if (exp_digits == 0) return std::nullopt;
  }
  // Anything left over makes the text invalid, so strtod only receives a form that was checked in
  // full.
  if (i != body.size()) return std::nullopt;
  return std::strtod(clean.c_str(), nullptr);
}

double ParseFloatText(std::string_view text) {
  if (std::optional<double> v = FloatTextValue(text)) return *v;
  BadFloat(text);
}

int64_t ColumnIndex(std::string_view letters) {
  auto bad = [&]() -> int64_t {
    throw ks::InvalidArgument(ks::StrCat("'", letters,
                                         "' is not a valid column name. Column names are from A "
                                         "to ZZZ"));
  };
  if (letters.size() > 3) return bad();
  int64_t n = 0;
  for (char c : letters) {
    char u = absl::ascii_toupper(static_cast<unsigned char>(c));
    if (u < 'A' || u > 'Z') return bad();
    // Base 26 with digits 1 to 26 and no zero: "AB" gives 1 * 26 + 2 = 28 and "ZZZ" gives 18278.
    // An empty name gives 0.
    n = n * 26 + (u - 'A' + 1);
  }
  return n;
}

std::string NumberText(const XlsxCellContext& book, std::string_view value, int64_t style) {
  std::string out;
  NumberTextInto(book, value, style, out);
  return out;
}

void NumberTextInto(const XlsxCellContext& book, std::string_view value, int64_t style,
                    std::string& out) {
  // Style -1 stands for no style and is never a date.
  const bool is_date = style >= 0 && book.date_styles.count(style) > 0;
  // Plain digits, the common case, need no general reading.
  if (!is_date && !value.empty() && value.size() <= 18 && AllDigits(value)) {
    // Leading zeros are removed, so "007" gives "7" and "000" gives "0", as the general reading
    // would.
    const size_t first = value.find_first_not_of('0');
    out.assign(first == std::string_view::npos ? std::string_view("0") : value.substr(first));
    return;
  }
  // The spelling decides, not the value: "1000" is read as a whole number and "1e3" as a float.
  const bool is_float = value.find_first_of(".eE") != std::string_view::npos;
  if (is_date && !is_float) {
    // Whole day numbers, the common date cell, need no general reading.
    if (std::optional<int64_t> day = PlainInt(value)) {
      out = book.td_styles.count(style) > 0
                ? ExcelTimedelta(true, *day, 0)
                : ExcelDate(true, book.mac1904, static_cast<double>(*day));
      return;
    }
  }
  std::optional<WholeNumber> whole;
  double f = 0;
  if (is_float) {
    f = ParseFloatText(value);
  } else {
    whole = ParseWholeNumber(value);
  }
  if (is_date) {
    std::optional<int64_t> w;
    if (whole) {
      w = whole->ToInt64();
      // A day number beyond 64 bits cannot be a date, so the cell shows an error text and reading
      // goes on. The dereference of `w` further down depends on this return.
      if (!w) {
        out = "#VALUE!";
        return;
      }
    }
    if (book.td_styles.count(style) > 0) {
      out = ExcelTimedelta(whole.has_value(), w.value_or(0), f);
    } else {
      out = ExcelDate(whole.has_value(), book.mac1904, whole ? static_cast<double>(*w) : f);
    }
    return;
  }
  // Whole numbers keep their digits and never pass through a double, so a 20-digit number loses
  // nothing.
  out = whole ? whole->Text() : FloatText(f);
}

std::string RichText(const XmlNode& is) {
  std::string out;
  // Takes the text directly under the element and the first "t" of each "r" run, in document
  // order. Children with other names add nothing.
  for (const XmlNode& child : is.children) {
    if (child.name.local == "t") {
      out += child.text;
    } else if (child.name.local == "r") {
      for (const XmlNode& part : child.children) {
        if (part.name.local == "t") {
          out += part.text;
          break;
        }
      }
    }
  }
  return out;
}

XlsxCell ParseCell(const XlsxCellContext& book, const XmlNode& c, int64_t& col) {
  // Holds pointers into `c`, which must stay alive until ParseCellParts returns.
  CellSource src;
  src.t = c.AttrOk("t");
  src.s = c.AttrOk("s");
  src.r = c.AttrOk("r");
  const bool inline_str = src.t != nullptr && *src.t == "inlineStr";
  for (const XmlNode& child : c.children) {
    if (child.name.space != kMainNS) continue;
    if (!inline_str && child.name.local == "v") {
      // Only the first "v" is considered. When it is empty, src.v stays null and the cell comes
      // out as nil, not as an empty text.
      if (src.v == nullptr && !child.text.empty()) src.v = &child.text;
      break;
    }
  }
  for (const XmlNode& child : c.children) {
    if (child.name.local == "is" && child.name.space == kMainNS) {
      src.is = &child;
      break;
    }
  }
  XlsxCell cell;
  ParseCellParts(book, src, col, cell);
  return cell;
}

void ParseCellParts(const XlsxCellContext& book, const CellSource& c, int64_t& col, XlsxCell& out) {
  const std::string_view type = c.t != nullptr ? std::string_view(*c.t) : std::string_view("n");

  // A cell without a style attribute uses style 0, which may itself be a date style; an empty
  // attribute means no style.
  int64_t style = 0;
  if (c.s != nullptr) {
    if (c.s->empty()) {
      style = -1;
    } else if (std::optional<int64_t> plain = PlainInt(*c.s)) {
      style = *plain;
    } else {
      // A style index too large for 64 bits names no style at all.
      style = ParseWholeNumber(*c.s).ToInt64().value_or(-1);
    }
  }

  if (c.r != nullptr && !c.r->empty()) {
    // "B7" gives "B" and so column 2. Without a reference the cell follows the previous one, so a
    // caller starts each row with `col` at 0 to have its first cell land in column 1.
    const size_t digit = c.r->find_first_of("0123456789");
    col = ColumnIndex(std::string_view(*c.r).substr(0, digit));
  } else {
    col = col + 1;
  }

  // Each field is set again because the caller may pass the same cell object for one cell after
  // another.
  out.col = col;
  out.nil = false;
  out.val.clear();
  out.shared_text = nullptr;
  bool check_length = false;
  const std::string* value = type == "inlineStr" ? nullptr : c.v;
  if (value != nullptr) {
    if (type == "n") {
      NumberTextInto(book, *value, style, out.val);
    } else if (type == "s") {
      std::optional<int64_t> idx = PlainInt(*value);
      // Spellings PlainInt refuses, such as " 5" or "+5", still count as an index.
      if (!idx) {
        if (std::optional<WholeNumber> whole = WholeNumberValue(*value)) idx = whole->ToInt64();
      }
      if (!idx || *idx < 0 || *idx >= static_cast<int64_t>(book.shared->size())) {
        throw ks::InvalidArgument("list index out of range");
      }
      // Points into the shared table, so it is valid only while that table is alive and unchanged.
      // `val` stays empty for these cells.
      out.shared_text = &(*book.shared)[*idx];
    } else if (type == "b") {
      // Any whole number other than zero is TRUE; a text that is not a number throws.
      out.val = ParseWholeNumber(*value).digits != "0" ? "TRUE" : "FALSE";
    } else if (type == "d") {
      out.val = IsoCellText(*value);
    } else {
      // All other types, including unknown ones, keep their text unchanged.
      out.val.assign(*value);
      check_length = true;
    }
  } else if (type == "inlineStr" && c.is != nullptr) {
    out.val = RichText(*c.is);
    check_length = true;
  } else {
    out.nil = true;
  }
  // A text never has more code points than bytes, so the slower count runs only when the byte
  // length is already over the limit.
  if (check_length && out.val.size() > kMaxCellChars && CodePoints(out.val) > kMaxCellChars) {
    throw ParseError(std::string(kCellTooLong));
  }
}

}  // namespace ks::files::readers::xlsx
