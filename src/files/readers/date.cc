#include "files/readers/date.h"

#include <unicode/uchar.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "files/core/unicode.h"
#include "files/readers/number.h"

namespace ks::files::readers {

using core::DecodedChar;
using core::DecodeUtf8;

namespace {

constexpr std::array<std::string_view, 44> kDateFormats = {
    "%Y-%m-%d",
    "%d-%m-%Y",
    "%d/%m/%Y",
    "%m/%d/%Y",
    "%d-%b-%Y",
    "%d %b %Y",
    "%Y/%m/%d",
    "%d.%m.%Y",
    "%d/%m/%y",
    "%d-%m-%y",
    "%d.%m.%y",
    "%d-%b-%y",
    "%d %b %y",
    "%d %B %Y",
    "%d-%B-%Y",
    "%B %d, %Y",
    "%Y-%m-%d %H:%M:%S",
    "%Y-%m-%d %H:%M",
    "%Y-%m-%dT%H:%M:%S",
    "%Y-%m-%dT%H:%M:%SZ",
    "%Y-%m-%d %H:%M:%S.%f",
    "%Y-%m-%dT%H:%M:%S.%f",
    "%Y-%m-%dT%H:%M:%S.%fZ",
    "%d/%m/%Y %H:%M:%S",
    "%d/%m/%Y %H:%M",
    "%d-%m-%Y %H:%M:%S",
    "%d-%m-%Y %H:%M",
    "%d/%m/%y %H:%M:%S",
    "%d/%m/%y %H:%M",
    "%d-%m-%y %H:%M:%S",
    "%d-%m-%y %H:%M",
    "%m-%d-%Y",
    "%m.%d.%Y",
    "%m/%d/%y",
    "%m-%d-%y",
    "%m.%d.%y",
    "%b-%y",
    "%b-%Y",
    "%b %Y",
    "%B %Y",
    "%B-%Y",
    "%b'%y",
    "%y-%b",
    "%Y-%m",
};

constexpr std::array<std::string_view, 12> kMonthAbbreviations = {
    "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
constexpr std::array<std::string_view, 12> kMonthNames = {
    "january", "february", "march",     "april",   "may",      "june",
    "july",    "august",   "september", "october", "november", "december"};

// Month names in the order the alternation tries them: longest first, equal
// lengths in calendar order.
std::vector<std::string_view> LongestFirst(std::span<const std::string_view> names) {
  std::vector<std::string_view> out(names.begin(), names.end());
  for (size_t i = 1; i < out.size(); ++i) {
    for (size_t j = i; j > 0 && out[j].size() > out[j - 1].size(); --j)
      std::swap(out[j], out[j - 1]);
  }
  return out;
}

const std::vector<std::string_view>& AbbreviationOrder() {
  static const auto* order = new std::vector<std::string_view>(LongestFirst(kMonthAbbreviations));
  return *order;
}

const std::vector<std::string_view>& NameOrder() {
  static const auto* order = new std::vector<std::string_view>(LongestFirst(kMonthNames));
  return *order;
}

enum class TokenKind { kLiteral, kSpace, kDirective };

struct Token {
  TokenKind kind;
  char32_t ch;  // the literal character, or the directive letter
};

struct Pattern {
  std::vector<Token> tokens;
};

bool IsSpaceClass(char32_t c) {
  if (c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' ') return true;
  if ((c >= 0x1C && c <= 0x1F) || c == 0x85) return true;
  if (c < 0x80) return false;
  int8_t type = u_charType(static_cast<UChar32>(c));
  return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

bool IsNd(char32_t c) {
  if (c < 0x80) return c >= '0' && c <= '9';
  return u_charType(static_cast<UChar32>(c)) == U_DECIMAL_DIGIT_NUMBER;
}

char32_t FoldAscii(char32_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

// Builds the matcher of a format; false for an unsupported directive.
bool Compile(std::string_view format, Pattern& out) {
  out.tokens.clear();
  for (size_t pos = 0; pos < format.size();) {
    DecodedChar d = DecodeUtf8(format, pos);
    if (d.ch == '%') {
      if (pos + 1 >= format.size()) {
        out.tokens.push_back({TokenKind::kLiteral, '%'});
        break;
      }
      char letter = format[pos + 1];
      switch (letter) {
        case 'd':
        case 'm':
        case 'y':
        case 'Y':
        case 'H':
        case 'M':
        case 'S':
        case 'f':
        case 'b':
        case 'B':
          out.tokens.push_back({TokenKind::kDirective, static_cast<char32_t>(letter)});
          break;
        case '%':
          out.tokens.push_back({TokenKind::kLiteral, '%'});
          break;
        default:
          return false;  // "unsupported directive %<letter>"
      }
      pos += 2;
      continue;
    }
    if (d.ch == ' ' || d.ch == '\t') {
      while (pos < format.size() && (format[pos] == ' ' || format[pos] == '\t')) ++pos;
      out.tokens.push_back({TokenKind::kSpace, 0});
      continue;
    }
    out.tokens.push_back({TokenKind::kLiteral, d.ch});
    pos += d.len;
  }
  return true;
}

struct Span {
  size_t begin = 0;
  size_t end = 0;
  bool set = false;
};

// Captures by directive letter.
struct Captures {
  Span day, month, year2, year4, second, month_abbr, month_name;

  Span* For(char32_t letter) {
    switch (letter) {
      case 'd':
        return &day;
      case 'm':
        return &month;
      case 'y':
        return &year2;
      case 'Y':
        return &year4;
      case 'S':
        return &second;
      case 'b':
        return &month_abbr;
      case 'B':
        return &month_name;
      default:
        return nullptr;
    }
  }
};

class Matcher {
 public:
  Matcher(const Pattern& pattern, std::string_view text) : tokens_(pattern.tokens), text_(text) {}

  // The end of the first match in priority order, or npos.
  size_t Run() { return Match(0, 0); }
  Captures captures;

 private:
  static constexpr size_t kNoMatch = std::string_view::npos;

  // The character at pos, or 0 with len 0 at the end.
  DecodedChar At(size_t pos) const {
    if (pos >= text_.size()) return {0, 0};
    return DecodeUtf8(text_, pos);
  }

  bool AsciiIn(size_t pos, char lo, char hi) const {
    return pos < text_.size() && text_[pos] >= lo && text_[pos] <= hi;
  }

  // Length of a Unicode decimal digit at pos, or 0.
  size_t Digit(size_t pos) const {
    DecodedChar d = At(pos);
    return d.len > 0 && IsNd(d.ch) ? d.len : 0;
  }

  size_t Continue(size_t token, size_t begin, size_t end) {
    if (Span* span = captures.For(tokens_[token].ch);
        span != nullptr && tokens_[token].kind == TokenKind::kDirective) {
      *span = {begin, end, true};
    }
    return Match(token + 1, end);
  }

  // Tries alternatives of a two-character form: first char in [lo, hi], then
  // a second char in [lo2, hi2] (or any Nd digit when nd is set).
  size_t Pair(size_t token, size_t pos, char lo, char hi, char lo2, char hi2, bool nd) {
    if (!AsciiIn(pos, lo, hi)) return kNoMatch;
    size_t second = nd ? Digit(pos + 1) : (AsciiIn(pos + 1, lo2, hi2) ? 1 : 0);
    if (second == 0) return kNoMatch;
    return Continue(token, pos, pos + 1 + second);
  }

  size_t Directive(size_t token, size_t pos) {
    size_t r = kNoMatch;
    auto first = [&](size_t got) {
      if (r == kNoMatch) r = got;
      return r != kNoMatch;
    };
    switch (tokens_[token].ch) {
      case 'd':  // 3[01]|[12]\d|0[1-9]|[1-9]| [1-9]
        if (first(Pair(token, pos, '3', '3', '0', '1', false))) return r;
        if (first(Pair(token, pos, '1', '2', 0, 0, true))) return r;
        if (first(Pair(token, pos, '0', '0', '1', '9', false))) return r;
        if (AsciiIn(pos, '1', '9') && first(Continue(token, pos, pos + 1))) return r;
        if (pos < text_.size() && text_[pos] == ' ' && AsciiIn(pos + 1, '1', '9'))
          return Continue(token, pos, pos + 2);
        return kNoMatch;
      case 'm':  // 1[0-2]|0[1-9]|[1-9]
        if (first(Pair(token, pos, '1', '1', '0', '2', false))) return r;
        if (first(Pair(token, pos, '0', '0', '1', '9', false))) return r;
        if (AsciiIn(pos, '1', '9')) return Continue(token, pos, pos + 1);
        return kNoMatch;
      case 'y':
      case 'Y': {
        size_t count = tokens_[token].ch == 'y' ? 2 : 4;
        size_t end = pos;
        for (size_t i = 0; i < count; ++i) {
          size_t len = Digit(end);
          if (len == 0) return kNoMatch;
          end += len;
        }
        return Continue(token, pos, end);
      }
      case 'H':  // 2[0-3]|[0-1]\d|\d
        if (first(Pair(token, pos, '2', '2', '0', '3', false))) return r;
        if (first(Pair(token, pos, '0', '1', 0, 0, true))) return r;
        if (size_t len = Digit(pos); len > 0) return Continue(token, pos, pos + len);
        return kNoMatch;
      case 'M':  // [0-5]\d|\d
        if (first(Pair(token, pos, '0', '5', 0, 0, true))) return r;
        if (size_t len = Digit(pos); len > 0) return Continue(token, pos, pos + len);
        return kNoMatch;
      case 'S':  // 6[0-1]|[0-5]\d|\d
        if (first(Pair(token, pos, '6', '6', '0', '1', false))) return r;
        if (first(Pair(token, pos, '0', '5', 0, 0, true))) return r;
        if (size_t len = Digit(pos); len > 0) return Continue(token, pos, pos + len);
        return kNoMatch;
      case 'f': {  // [0-9]{1,6}, greedy
        size_t n = 0;
        while (n < 6 && AsciiIn(pos + n, '0', '9')) ++n;
        for (; n >= 1; --n) {
          if (first(Continue(token, pos, pos + n))) return r;
        }
        return kNoMatch;
      }
      case 'b':
      case 'B':
        for (std::string_view name : tokens_[token].ch == 'b' ? AbbreviationOrder() : NameOrder()) {
          if (MatchesName(pos, name) && first(Continue(token, pos, pos + name.size()))) return r;
        }
        return kNoMatch;
      default:
        return kNoMatch;
    }
  }

  bool MatchesName(size_t pos, std::string_view name) const {
    if (pos > text_.size() || text_.size() - pos < name.size()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
      if (FoldAscii(static_cast<unsigned char>(text_[pos + i])) !=
          static_cast<unsigned char>(name[i]))
        return false;
    }
    return true;
  }

  size_t Match(size_t token, size_t pos) {
    if (token == tokens_.size()) return pos;
    const Token& t = tokens_[token];
    switch (t.kind) {
      case TokenKind::kLiteral: {
        DecodedChar d = At(pos);
        if (d.len == 0 || FoldAscii(d.ch) != FoldAscii(t.ch)) return kNoMatch;
        return Match(token + 1, pos + d.len);
      }
      case TokenKind::kSpace: {
        // Greedy run of at least one space character, backing off one by one.
        size_t end = pos;
        for (;;) {
          DecodedChar d = At(end);
          if (d.len == 0 || !IsSpaceClass(d.ch)) break;
          end += d.len;
        }
        while (end > pos) {
          size_t r = Match(token + 1, end);
          if (r != kNoMatch) return r;
          end -= core::DecodeLastUtf8(text_, end).len;
        }
        return kNoMatch;
      }
      case TokenKind::kDirective:
        return Directive(token, pos);
    }
    return kNoMatch;
  }

  const std::vector<Token>& tokens_;
  std::string_view text_;
};

int AtoiDigits(std::string_view text) {
  int out = 0;
  for (size_t pos = 0; pos < text.size();) {
    DecodedChar d = DecodeUtf8(text, pos);
    pos += d.len;
    int v = DigitValue(d.ch);
    if (v >= 0) out = out * 10 + v;
  }
  return out;
}

int MonthNumber(std::string_view name, std::span<const std::string_view> names) {
  for (size_t i = 0; i < names.size(); ++i) {
    if (name.size() != names[i].size()) continue;
    bool equal = true;
    for (size_t k = 0; k < name.size() && equal; ++k) {
      equal =
          FoldAscii(static_cast<unsigned char>(name[k])) == static_cast<unsigned char>(names[i][k]);
    }
    if (equal) return static_cast<int>(i) + 1;
  }
  return 0;
}

std::optional<core::Date> Run(const Pattern& pattern, std::string_view text) {
  Matcher matcher(pattern, text);
  size_t end = matcher.Run();
  if (end != text.size()) return std::nullopt;
  const Captures& c = matcher.captures;
  auto cap = [&](const Span& s) { return text.substr(s.begin, s.end - s.begin); };
  core::Date date;
  if (c.year4.set) {
    date.y = AtoiDigits(cap(c.year4));
  } else if (c.year2.set) {
    int two = AtoiDigits(cap(c.year2));
    date.y = two >= 69 ? 1900 + two : 2000 + two;
  } else {
    date.y = 1900;
  }
  if (c.month.set) {
    date.m = AtoiDigits(cap(c.month));
  } else if (c.month_abbr.set) {
    date.m = MonthNumber(cap(c.month_abbr), kMonthAbbreviations);
  } else if (c.month_name.set) {
    date.m = MonthNumber(cap(c.month_name), kMonthNames);
  } else {
    date.m = 1;
  }
  date.d = c.day.set ? AtoiDigits(cap(c.day)) : 1;
  if (c.second.set && AtoiDigits(cap(c.second)) > 59) return std::nullopt;
  if (date.y <= 0 || date.m < 1 || date.m > 12 || date.d < 1 || date.d > DaysIn(date.y, date.m)) {
    return std::nullopt;
  }
  return date;
}

enum class Order { kNone, kDayFirst, kMonthFirst };

Order OrderOf(std::string_view format) {
  std::string_view head = format.substr(0, 4);
  if (head == "%d/%" || head == "%d-%" || head == "%d.%")
    return format.substr(4, 1) == "m" ? Order::kDayFirst : Order::kNone;
  if (head == "%m/%" || head == "%m-%" || head == "%m.%")
    return format.substr(4, 1) == "d" ? Order::kMonthFirst : Order::kNone;
  return Order::kNone;
}

// What the first character of a text must be for a format to read it.
enum class Lead { kDigit, kLetter };

// Characters a format's literals need, as bits: a text lacking one of them
// cannot be read by the format. Any byte above ASCII may be a space.
constexpr uint16_t kSpaceBit = 1;

uint16_t CharBit(unsigned char c) {
  switch (c | 0x20) {  // letters without regard to case
    case '-' | 0x20:
      return 1 << 1;
    case '/' | 0x20:
      return 1 << 2;
    case '.' | 0x20:
      return 1 << 3;
    case ':' | 0x20:
      return 1 << 4;
    case ',' | 0x20:
      return 1 << 5;
    case '\'' | 0x20:
      return 1 << 6;
    case 't':
      return 1 << 7;
    case 'z':
      return 1 << 8;
    default:
      return 0;
  }
}

uint16_t TextBits(std::string_view text) {
  uint16_t bits = 0;
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (c >= 0x80 || c == ' ' || (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x1F)) {
      bits |= kSpaceBit;
    } else {
      bits |= CharBit(c);
    }
  }
  return bits;
}

uint16_t PatternBits(const Pattern& pattern) {
  uint16_t bits = 0;
  for (const Token& t : pattern.tokens) {
    if (t.kind == TokenKind::kSpace) bits |= kSpaceBit;
    if (t.kind == TokenKind::kLiteral && t.ch < 0x80)
      bits |= CharBit(static_cast<unsigned char>(t.ch));
  }
  return bits;
}

struct BuiltIn {
  std::array<Pattern, kDateFormats.size()> patterns;
  std::array<Order, kDateFormats.size()> orders;
  std::array<Lead, kDateFormats.size()> leads;
  std::array<uint16_t, kDateFormats.size()> needs;
};

const BuiltIn& BuiltIns() {
  static const BuiltIn* built = [] {
    auto* b = new BuiltIn();
    for (size_t i = 0; i < kDateFormats.size(); ++i) {
      Compile(kDateFormats[i], b->patterns[i]);
      b->orders[i] = OrderOf(kDateFormats[i]);
      // Every built-in format begins with a directive: a month name, or a
      // number (a day may also begin with a space, which trimming removes).
      char32_t first = b->patterns[i].tokens.front().ch;
      b->leads[i] = first == 'b' || first == 'B' ? Lead::kLetter : Lead::kDigit;
      b->needs[i] = PatternBits(b->patterns[i]);
    }
    return b;
  }();
  return *built;
}

}  // namespace

std::span<const std::string_view> DateFormats() { return kDateFormats; }

std::span<const std::string_view> MonthOnlyFormats() {
  // The month-only formats close the list.
  constexpr size_t kMonthOnly = 8;
  return std::span<const std::string_view>(kDateFormats).subspan(kDateFormats.size() - kMonthOnly);
}

int DaysIn(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  if (month == 2) {
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return leap ? 29 : 28;
  }
  return kDays[month - 1];
}

bool IsSeasonText(std::string_view text) {
  std::string_view t = core::TrimSpace(text);
  if (t.size() != 7 || t[4] != '-') return false;
  for (size_t i = 0; i < t.size(); ++i) {
    if (i != 4 && (t[i] < '0' || t[i] > '9')) return false;
  }
  const int first = AtoiDigits(t.substr(0, 4));
  const int second = AtoiDigits(t.substr(5, 2));
  return (first + 1) % 100 == second;
}

std::optional<DateReading> ParseDate(std::string_view text, std::string_view order) {
  std::string_view trimmed = core::TrimSpace(text);
  if (trimmed.empty()) return std::nullopt;
  const BuiltIn& b = BuiltIns();
  Order skip = order == "dmy"   ? Order::kMonthFirst
               : order == "mdy" ? Order::kDayFirst
                                : Order::kNone;
  // A cheap first look: an ASCII letter can only begin a month name, an
  // ASCII digit only a number, and other ASCII characters begin no date.
  // (Other characters may be digits of another script: every format is tried.)
  const auto c0 = static_cast<unsigned char>(trimmed[0]);
  const bool ascii_letter = (c0 | 0x20) >= 'a' && (c0 | 0x20) <= 'z';
  const bool ascii_digit = c0 >= '0' && c0 <= '9';
  if (c0 < 0x80 && !ascii_letter && !ascii_digit) return std::nullopt;
  const uint16_t has = TextBits(trimmed);
  for (size_t i = 0; i < kDateFormats.size(); ++i) {
    if (skip != Order::kNone && b.orders[i] == skip) continue;
    if ((ascii_letter && b.leads[i] != Lead::kLetter) ||
        (ascii_digit && b.leads[i] != Lead::kDigit))
      continue;
    if ((b.needs[i] & ~has) != 0) continue;
    if (auto date = Run(b.patterns[i], trimmed)) return DateReading{*date, kDateFormats[i]};
  }
  return std::nullopt;
}

DateReadings Readings(std::string_view text) {
  DateReadings out;
  std::string_view trimmed = core::TrimSpace(text);
  if (trimmed.empty() || trimmed[0] < '0' || trimmed[0] > '9') return out;
  const BuiltIn& b = BuiltIns();
  for (size_t i = 0; i < kDateFormats.size(); ++i) {
    if (b.orders[i] == Order::kDayFirst && !out.day_first) {
      out.day_first = Run(b.patterns[i], trimmed);
    } else if (b.orders[i] == Order::kMonthFirst && !out.month_first) {
      out.month_first = Run(b.patterns[i], trimmed);
    }
  }
  return out;
}

std::optional<core::Date> Strptime(std::string_view text, std::string_view format) {
  static std::mutex mu;
  static auto* cache = new std::map<std::string, std::unique_ptr<Pattern>, std::less<>>();
  const Pattern* pattern = nullptr;
  {
    std::lock_guard<std::mutex> lock(mu);
    auto it = cache->find(format);
    if (it == cache->end()) {
      auto compiled = std::make_unique<Pattern>();
      if (!Compile(format, *compiled)) return std::nullopt;
      it = cache->emplace(std::string(format), std::move(compiled)).first;
    }
    pattern = it->second.get();
  }
  return Run(*pattern, text);
}

}  // namespace ks::files::readers
