#include "files/readers/xlsx/cells.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "absl/strings/ascii.h"
#include "base/strings.h"
#include "boost/multiprecision/cpp_int.hpp"
#include "files/readers/xlsx/dates.h"
#include "files/readers/xlsx/errors.h"

namespace ks::files::readers::xlsx {
namespace {

constexpr size_t kMaxIntDigits = 4300;

[[noreturn]] void BadInt(std::string_view text) {
  throw std::runtime_error(
      ks::StrCat("invalid literal for int() with base 10: '", text, "'"));
}

[[noreturn]] void BadFloat(std::string_view text) {
  throw std::runtime_error(
      ks::StrCat("could not convert string to float: '", text, "'"));
}

// Decodes the code point at s[i] (length in `len`); invalid bytes give
// U+FFFD with length 1.
char32_t DecodeAt(std::string_view s, size_t i, size_t& len) {
  const auto b = static_cast<unsigned char>(s[i]);
  len = 1;
  if (b < 0x80) return b;
  size_t n;
  if (b >= 0xC2 && b <= 0xDF) {
    n = 1;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 2;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 3;
  } else {
    return 0xFFFD;
  }
  if (i + n >= s.size()) return 0xFFFD;
  char32_t c = b & (0x3F >> n);
  for (size_t k = 1; k <= n; ++k) {
    const auto cb = static_cast<unsigned char>(s[i + k]);
    if ((cb & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (cb & 0x3F);
  }
  static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  if (c < kMin[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    return 0xFFFD;
  }
  len = n + 1;
  return c;
}

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool IsSpace(char32_t c) {
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
    case 0x1C: case 0x1D: case 0x1E: case 0x1F:
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029:
    case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

std::string_view TrimSpace(std::string_view s) {
  size_t start = 0;
  while (start < s.size()) {
    size_t len;
    if (!IsSpace(DecodeAt(s, start, len))) break;
    start += len;
  }
  size_t end = s.size();
  while (end > start) {
    // Step back to the start of the last code point.
    size_t p = end - 1;
    while (p > start && (static_cast<unsigned char>(s[p]) & 0xC0) == 0x80 &&
           end - p < 4) {
      --p;
    }
    size_t len;
    char32_t c = DecodeAt(s, p, len);
    if (p + len != end) {  // not one valid sequence: the last byte stands alone
      p = end - 1;
      c = DecodeAt(s, p, len);
    }
    if (!IsSpace(c)) break;
    end = p;
  }
  return s.substr(start, end - start);
}

size_t CodePoints(std::string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size();) {
    size_t len;
    DecodeAt(s, i, len);
    i += len;
    ++n;
  }
  return n;
}

std::optional<int64_t> WholeNumber::ToInt64() const {
  uint64_t v = 0;
  auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  if (ec != std::errc() || p != digits.data() + digits.size()) return std::nullopt;
  if (negative) {
    if (v > uint64_t{1} << 63) return std::nullopt;
    return static_cast<int64_t>(0 - v);
  }
  if (v > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
  return static_cast<int64_t>(v);
}

WholeNumber parseWholeNumber(std::string_view text) {
  std::string s;
  for (char c : TrimSpace(text)) {
    if (c != '_') s += c;
  }
  std::string_view rest = s;
  bool plus = false;
  if (!rest.empty() && rest[0] == '+') {
    rest.remove_prefix(1);
    plus = true;
  }
  size_t digits = rest.size() - (!rest.empty() && rest[0] == '-' ? 1 : 0);
  if (digits > kMaxIntDigits) {
    throw std::runtime_error(ks::StrCat(
        "Exceeds the limit (", kMaxIntDigits,
        " digits) for integer string conversion: value has ", digits,
        " digits; use sys.set_int_max_str_digits() to increase the limit"));
  }
  WholeNumber out;
  if (!rest.empty() && rest[0] == '-' && !plus) {
    out.negative = true;
    rest.remove_prefix(1);
  }
  if (!AllDigits(rest)) BadInt(text);
  size_t first = rest.find_first_not_of('0');
  out.digits = first == std::string_view::npos ? "0" : std::string(rest.substr(first));
  if (out.digits == "0") out.negative = false;
  return out;
}

double parseFloatText(std::string_view text) {
  std::string_view t = TrimSpace(text);
  const std::string lower = absl::AsciiStrToLower(ks::ToAbsl(t));
  if (lower.find("0x") != std::string::npos ||
      lower.find('p') != std::string::npos) {
    BadFloat(text);
  }
  std::string_view body = lower;
  std::string clean;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
    clean += body[0];
    body.remove_prefix(1);
  }
  if (body == "inf" || body == "infinity" || body == "nan") {
    double v = body == "nan" ? NAN : INFINITY;
    return clean == "-" ? -v : v;
  }
  // digits [. digits] [e [sign] digits], single underscores between digits.
  size_t i = 0;
  int mantissa_digits = 0;
  auto digit_run = [&](int& count) {
    while (i < body.size()) {
      if (IsDigit(body[i])) {
        clean += body[i++];
        ++count;
      } else if (body[i] == '_' && count > 0 && i + 1 < body.size() &&
                 IsDigit(body[i - 1]) && IsDigit(body[i + 1])) {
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
  if (mantissa_digits == 0) BadFloat(text);
  if (i < body.size() && body[i] == 'e') {
    clean += body[i++];
    if (i < body.size() && (body[i] == '+' || body[i] == '-')) clean += body[i++];
    int exp_digits = 0;
    digit_run(exp_digits);
    if (exp_digits == 0) BadFloat(text);
  }
  if (i != body.size()) BadFloat(text);
  return std::strtod(clean.c_str(), nullptr);
}

std::string roundTripFloat(double x) {
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  if (std::isnan(x)) return "nan";
  if (x == 0) return std::signbit(x) ? "-0.0" : "0.0";
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(x),
                           std::chars_format::scientific);
  std::string_view sci(buf, res.ptr - buf);  // d[.ddd]e±XX
  size_t epos = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, epos)) {
    if (c != '.') digits += c;
  }
  int e = std::atoi(std::string(sci.substr(epos + 1)).c_str());
  const int n = static_cast<int>(digits.size());
  std::string out = x < 0 ? "-" : "";
  if (e >= -4 && e <= 15) {
    if (e < 0) {
      out += "0." + std::string(-e - 1, '0') + digits;
    } else if (n > e + 1) {
      out += digits.substr(0, e + 1) + "." + digits.substr(e + 1);
    } else {
      out += digits + std::string(e + 1 - n, '0') + ".0";
    }
    return out;
  }
  out += digits[0];
  if (n > 1) out += "." + digits.substr(1);
  out += e < 0 ? "e-" : "e+";
  std::string exp = std::to_string(std::abs(e));
  if (exp.size() < 2) exp = "0" + exp;
  return out + exp;
}

std::string floatText(double x) {
  if (!std::isfinite(x) || std::trunc(x) != x) return roundTripFloat(x);
  if (x == 0) return "0";
  if (std::fabs(x) < 9.2e18) return std::to_string(static_cast<int64_t>(x));
  int exp = 0;
  const double mant = std::frexp(std::fabs(x), &exp);  // x = mant * 2^exp
  const auto m53 = static_cast<uint64_t>(std::ldexp(mant, 53));
  boost::multiprecision::cpp_int v = m53;
  v <<= (exp - 53);
  return (x < 0 ? "-" : "") + v.str();
}

int64_t columnIndex(std::string_view letters) {
  auto bad = [&]() -> int64_t {
    throw std::runtime_error(
        ks::StrCat("'", letters,
                     "' is not a valid column name. Column names are from A "
                     "to ZZZ"));
  };
  if (letters.size() > 3) return bad();
  int64_t n = 0;
  for (char c : letters) {
    char u = absl::ascii_toupper(static_cast<unsigned char>(c));
    if (u < 'A' || u > 'Z') return bad();
    n = n * 26 + (u - 'A' + 1);
  }
  return n;
}

std::string numberText(const xlsxCellContext& book, std::string_view value,
                       int64_t style) {
  const bool is_float = value.find_first_of(".eE") != std::string_view::npos;
  std::optional<WholeNumber> whole;
  double f = 0;
  if (is_float) {
    f = parseFloatText(value);
  } else {
    whole = parseWholeNumber(value);
  }
  if (style >= 0 && book.dateStyles.count(style) > 0) {
    std::optional<int64_t> w;
    if (whole) {
      w = whole->ToInt64();
      if (!w) return "#VALUE!";
    }
    if (book.tdStyles.count(style) > 0) {
      return excelTimedelta(whole.has_value(), w.value_or(0), f);
    }
    return excelDate(whole.has_value(), book.mac1904,
                     whole ? static_cast<double>(*w) : f);
  }
  return whole ? whole->Text() : floatText(f);
}

std::string richText(const xmlNode& is) {
  std::string out;
  for (const xmlNode& child : is.children) {
    if (child.name.local == "t") {
      out += child.text;
    } else if (child.name.local == "r") {
      for (const xmlNode& part : child.children) {
        if (part.name.local == "t") {
          out += part.text;
          break;
        }
      }
    }
  }
  return out;
}

xlsxCell parseCell(const xlsxCellContext& book, const xmlNode& c, int64_t& col) {
  const std::string* t_attr = c.attrOK("t");
  const std::string_view type =
      t_attr != nullptr ? std::string_view(*t_attr) : std::string_view("n");

  int64_t style = 0;
  if (const std::string* s = c.attrOK("s"); s != nullptr) {
    if (s->empty()) {
      style = -1;
    } else {
      // A style index too large for 64 bits names no style at all.
      style = parseWholeNumber(*s).ToInt64().value_or(-1);
    }
  }

  const std::string* value = nullptr;
  if (type != "inlineStr") {
    for (const xmlNode& child : c.children) {
      if (child.name.local == "v" && child.name.space == kMainNS) {
        if (!child.text.empty()) value = &child.text;
        break;
      }
    }
  }

  const std::string& ref = c.attr("r");
  if (!ref.empty()) {
    size_t digit = ref.find_first_of("0123456789");
    col = columnIndex(std::string_view(ref).substr(0, digit));
  } else {
    col = col + 1;
  }

  xlsxCell cell;
  cell.col = col;
  bool check_length = false;
  if (value != nullptr) {
    if (type == "n") {
      cell.val = numberText(book, *value, style);
    } else if (type == "s") {
      std::optional<int64_t> idx;
      try {
        idx = parseWholeNumber(*value).ToInt64();
      } catch (const std::runtime_error&) {
      }
      if (!idx || *idx < 0 ||
          *idx >= static_cast<int64_t>(book.shared.size())) {
        throw std::runtime_error("list index out of range");
      }
      cell.val = book.shared[*idx];
    } else if (type == "b") {
      cell.val = parseWholeNumber(*value).digits != "0" ? "TRUE" : "FALSE";
    } else if (type == "d") {
      cell.val = isoCellText(*value);
    } else {
      cell.val = *value;
      check_length = true;
    }
  } else if (type == "inlineStr") {
    const xmlNode* is = nullptr;
    for (const xmlNode& child : c.children) {
      if (child.name.local == "is" && child.name.space == kMainNS) {
        is = &child;
        break;
      }
    }
    if (is != nullptr) {
      cell.val = richText(*is);
      check_length = true;
    } else {
      cell.nil = true;
    }
  } else {
    cell.nil = true;
  }
  if (check_length && cell.val.size() > kMaxCellChars &&
      CodePoints(cell.val) > kMaxCellChars) {
    throw ParseError(std::string(kCellTooLong));
  }
  return cell;
}

}  // namespace ks::files::readers::xlsx
