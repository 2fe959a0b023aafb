#include "files/ask/pycompat.h"

#include <absl/strings/str_format.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "base/text.h"
#include "files/core/text_forms.h"

namespace ks::files::ask {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The white-space class as the body of a bracket expression.
constexpr std::string_view kSpaceClassBody =
    R"(\t\n\v\f\r\x1c-\x1f \x{85}\x{a0}\x{1680}\x{2000}-\x{200a})"
    R"(\x{2028}\x{2029}\x{202f}\x{205f}\x{3000})";
constexpr std::string_view kWordClassBody = R"(\pL\pN_)";
constexpr std::string_view kDigitClassBody = R"(\p{Nd})";
constexpr std::string_view kNotWordOrEnd = R"((?:[^\pL\pN_]|\z))";

}  // namespace

Value Value::Null() { return Value(); }

Value Value::Text(std::string s) {
  Value v;
  v.kind = Kind::kText;
  v.text = std::move(s);
  return v;
}
Value Value::Bool(bool b) {
  Value v;
  v.kind = Kind::kBool;
  v.boolean = b;
  return v;
}
Value Value::Int(int64_t i) {
  Value v;
  v.kind = Kind::kInt;
  v.int_value = i;
  return v;
}
Value Value::Uint(uint64_t u) {
  Value v;
  v.kind = Kind::kUint;
  v.uint_value = u;
  return v;
}
Value Value::Float32(float f) {
  Value v;
  v.kind = Kind::kFloat32;
  v.float32 = f;
  return v;
}
Value Value::Float64(double d) {
  Value v;
  v.kind = Kind::kFloat64;
  v.float64 = d;
  return v;
}
Value Value::Decimal(std::string digits) {
  Value v;
  v.kind = Kind::kDecimal;
  v.text = std::move(digits);
  return v;
}
Value Value::List(std::vector<Value> items) {
  Value v;
  v.kind = Kind::kList;
  v.list = std::move(items);
  return v;
}
Value Value::Map(std::vector<Member> members) {
  Value v;
  v.kind = Kind::kMap;
  v.map = std::move(members);
  return v;
}

std::string PyRePattern(std::string_view p) {
  std::string out;
  out.reserve(p.size() * 2);
  bool in_class = false;
  auto add_class = [&](std::string_view body) {
    if (in_class) {
      out.append(body);
    } else {
      out.push_back('[');
      out.append(body);
      out.push_back(']');
    }
  };
  size_t i = 0;
  while (i < p.size()) {
    const char c = p[i];
    if (c == '\\') {
      if (i + 1 >= p.size()) {
        out.push_back(c);
        ++i;
        continue;
      }
      const char d = p[i + 1];
      if (d == 'd') {
        add_class(kDigitClassBody);
      } else if (d == 'w') {
        add_class(kWordClassBody);
      } else if (d == 's') {
        add_class(kSpaceClassBody);
      } else if (d == 'B' && !in_class) {
        out.append(kNotWordOrEnd);
      } else {
        out.push_back(c);
        out.push_back(d);
      }
      i += 2;
      continue;
    }
    if (c == '[' && !in_class) {
      out.push_back('[');
      ++i;
      in_class = true;
      if (i < p.size() && p[i] == '^') {
        out.push_back('^');
        ++i;
      }
      if (i < p.size() && p[i] == ']') {
        out.push_back(']');
        ++i;
      }
      continue;
    }
    if (c == ']') in_class = false;
    out.push_back(c);
    ++i;
  }
  return out;
}

std::unique_ptr<const RE2> PyRe(std::string_view pattern) {
  RE2::Options options;
  options.set_log_errors(false);
  const std::string rewritten = PyRePattern(pattern);
  auto re = std::make_unique<const RE2>(rewritten, options);
  if (!re->ok()) {
    std::fprintf(stderr, "files/ask: pattern %s does not compile: %s\n", rewritten.c_str(),
                 re->error().c_str());
    std::abort();
  }
  return re;
}

std::pair<char32_t, size_t> DecodeRune(std::string_view s) {
  if (s.empty()) return {kReplacement, 0};
  size_t len = 0;
  const char32_t c = ks::DecodeRune(s, &len);
  return {c, len};
}

std::pair<char32_t, size_t> DecodeLastRune(std::string_view s) {
  if (s.empty()) return {kReplacement, 0};
  size_t len = 0;
  const char32_t c = ks::DecodeLastRune(s, &len);
  return {c, len};
}

bool IsWord(char32_t c) {
  if (c < 0x80) {
    return c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  }
  return (U_GET_GC_MASK(static_cast<UChar32>(c)) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

bool PyPrintable(char32_t c) {
  constexpr uint32_t kMask = U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK | U_GC_P_MASK | U_GC_S_MASK;
  return (U_GET_GC_MASK(static_cast<UChar32>(c)) & kMask) != 0;
}

int DigitVal(char32_t c) {
  // Decimal digits come in runs of ten that start at zero, so the digit value
  // is the distance from the start of the run.
  const int v = u_charDigitValue(static_cast<UChar32>(c));
  return v < 0 ? 0 : v;
}

bool WordBefore(std::string_view text, size_t pos) {
  if (pos == 0 || pos > text.size()) return false;
  return IsWord(DecodeLastRune(text.substr(0, pos)).first);
}

bool WordAt(std::string_view text, size_t pos) {
  if (pos >= text.size()) return false;
  return IsWord(DecodeRune(text.substr(pos)).first);
}

std::optional<Match> SearchLeadB(const RE2& pattern, std::string_view text, size_t start) {
  const int ngroups = pattern.NumberOfCapturingGroups();
  std::vector<re2::StringPiece> sub(static_cast<size_t>(ngroups) + 1);
  size_t p = start;
  while (p < text.size()) {
    const size_t step = std::max<size_t>(1, DecodeRune(text.substr(p)).second);
    if (!WordBefore(text, p) && WordAt(text, p)) {
      const std::string_view rest = text.substr(p);
      if (pattern.Match(rest, 0, rest.size(), RE2::ANCHOR_START, sub.data(),
                        static_cast<int>(sub.size()))) {
        Match m;
        m.begin = p + static_cast<size_t>(sub[0].data() - rest.data());
        m.end = m.begin + sub[0].size();
        for (int g = 1; g <= ngroups; ++g) {
          if (sub[g].data() == nullptr) {
            m.groups.emplace_back(std::nullopt);
          } else {
            const size_t b = p + static_cast<size_t>(sub[g].data() - rest.data());
            m.groups.emplace_back(std::make_pair(b, b + sub[g].size()));
          }
        }
        return m;
      }
    }
    p += step;
  }
  return std::nullopt;
}

bool HasWord(std::string_view text, std::string_view word) {
  if (word.empty()) return false;
  size_t from = 0;
  while (from <= text.size()) {
    const size_t at = text.find(word, from);
    if (at == std::string_view::npos) return false;
    if (!WordBefore(text, at) && !WordAt(text, at + word.size())) return true;
    from = at + 1;
  }
  return false;
}

std::string PyUpper(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const bool ascii = std::all_of(text.begin(), text.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) {
    for (char c : text) {
      out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    }
    return out;
  }
  size_t i = 0;
  while (i < text.size()) {
    auto [c, len] = DecodeRune(text.substr(i));
    i += len;
    if (c == 0xDF) {
      out.append("SS");
      continue;
    }
    const auto upper = static_cast<char32_t>(u_toupper(static_cast<UChar32>(c)));
    if (upper == 0xDF) {
      out.append("SS");
    } else {
      ks::AppendUtf8(out, upper);
    }
  }
  return out;
}

std::vector<std::string_view> PySplitlines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t line_start = 0;
  size_t i = 0;
  while (i < text.size()) {
    auto [c, len] = DecodeRune(text.substr(i));
    size_t ending = 0;
    switch (c) {
      case '\n':
      case '\v':
      case '\f':
      case 0x1C:
      case 0x1D:
      case 0x1E:
      case 0x85:
      case 0x2028:
      case 0x2029:
        ending = len;
        break;
      case '\r':
        ending = (i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        break;
      default:
        break;
    }
    if (ending == 0) {
      i += len;
      continue;
    }
    lines.push_back(text.substr(line_start, i - line_start));
    i += ending;
    line_start = i;
  }
  if (line_start < text.size()) lines.push_back(text.substr(line_start));
  return lines;
}

std::string LowerText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    auto [c, len] = DecodeRune(text.substr(i));
    if (c < 0x80) {
      out.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    } else if (c == kReplacement && len == 1) {
      out.append(text.substr(i, 1));  // an invalid byte stays as it is
    } else {
      ks::AppendUtf8(out, static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))));
    }
    i += len;
  }
  return out;
}

std::string_view TrimSpace(std::string_view text) {
  while (!text.empty()) {
    auto [c, len] = DecodeRune(text);
    if (!IsSpace(c)) break;
    text.remove_prefix(len);
  }
  while (!text.empty()) {
    auto [c, len] = DecodeLastRune(text);
    if (!IsSpace(c)) break;
    text.remove_suffix(len);
  }
  return text;
}

std::string PyFloatRepr(double v) { return core::RoundTripFloat(v); }

std::string PyReprText(std::string_view text) { return core::ReprText(text); }

std::string PyStr(const Value& v) {
  switch (v.kind) {
    case Value::Kind::kNull:
      return "None";
    case Value::Kind::kText:
    case Value::Kind::kDecimal:
      return v.text;
    case Value::Kind::kBool:
      return v.boolean ? "True" : "False";
    case Value::Kind::kInt:
      return std::to_string(v.int_value);
    case Value::Kind::kUint:
      return std::to_string(v.uint_value);
    case Value::Kind::kFloat32:
      return PyFloatRepr(static_cast<double>(v.float32));
    case Value::Kind::kFloat64:
      return PyFloatRepr(v.float64);
    case Value::Kind::kList: {
      std::string out = "[";
      for (size_t idx = 0; idx < v.list.size(); ++idx) {
        if (idx > 0) out.append(", ");
        out.append(PyRepr(v.list[idx]));
      }
      out.push_back(']');
      return out;
    }
    case Value::Kind::kMap: {
      std::vector<const Value::Member*> members;
      members.reserve(v.map.size());
      for (const auto& m : v.map) members.push_back(&m);
      std::sort(members.begin(), members.end(),
                [](const auto* a, const auto* b) { return a->key < b->key; });
      std::string out = "{";
      for (size_t idx = 0; idx < members.size(); ++idx) {
        if (idx > 0) out.append(", ");
        out.append(PyReprText(members[idx]->key));
        out.append(": ");
        out.append(PyRepr(members[idx]->value));
      }
      out.push_back('}');
      return out;
    }
  }
  return "";
}

std::string PyRepr(const Value& v) {
  if (v.kind == Value::Kind::kText) return PyReprText(v.text);
  return PyStr(v);
}

std::optional<int64_t> PyInt(std::string_view text) {
  text = TrimSpace(text);
  std::string ascii;
  ascii.reserve(text.size());
  bool first = true;
  size_t i = 0;
  while (i < text.size()) {
    auto [c, len] = DecodeRune(text.substr(i));
    i += len;
    if (c == '_') continue;
    if (first && (c == '+' || c == '-')) {
      ascii.push_back(static_cast<char>(c));
    } else if (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_ND_MASK) {
      ascii.push_back(static_cast<char>('0' + DigitVal(c)));
    } else {
      return std::nullopt;
    }
    first = false;
  }
  std::string_view digits = ascii;
  if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
  if (digits.empty() || digits == "-") return std::nullopt;
  int64_t out = 0;
  auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
  if (ec != std::errc() || ptr != digits.data() + digits.size()) return std::nullopt;
  return out;
}

int64_t ToInt64(const Value& v) {
  switch (v.kind) {
    case Value::Kind::kInt:
      return v.int_value;
    case Value::Kind::kUint:
      return static_cast<int64_t>(v.uint_value);
    case Value::Kind::kFloat64: {
      const double t = std::trunc(v.float64);
      // Outside the 64-bit range the conversion is undefined; clamp instead.
      if (std::isnan(t)) return 0;
      if (t >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
      if (t < -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
      return static_cast<int64_t>(t);
    }
    case Value::Kind::kDecimal: {
      std::string_view s = v.text;
      bool negative = false;
      if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
      }
      if (s.empty() ||
          !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return 0;
      }
      uint64_t magnitude = 0;
      auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude);
      const uint64_t max_magnitude = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
      if (ec == std::errc::result_out_of_range || magnitude > max_magnitude) {
        return negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
      }
      return negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    }
    default:
      return 0;
  }
}

}  // namespace ks::files::ask
