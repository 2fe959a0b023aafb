// The strict check's tokenizer. It follows DuckDB's own lexical rules (nested
// block comments, escape strings, dollar quoting), so that its tokens are the
// ones DuckDB would see.
#include <absl/strings/ascii.h>

#include <optional>
#include <string>
#include <vector>

#include "files/ask/gate_internal.h"

namespace ks::files::ask {
namespace {

bool IsAsciiLetter(unsigned char b) { return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z'); }
bool IsIdentStart(unsigned char b) { return IsAsciiLetter(b) || b == '_' || b >= 0x80; }
bool IsIdentPart(unsigned char b) { return IsIdentStart(b) || absl::ascii_isdigit(b) || b == '$'; }

// Reads a string body from `pos` (after the opening quote): two quotes stand
// for one; `escapes` lets a backslash take the next byte. Returns the position
// after the closing quote.
std::optional<size_t> ScanString(std::string_view text, size_t pos, bool escapes) {
  while (pos < text.size()) {
    const char c = text[pos];
    if (escapes && c == '\\') {
      pos += 2;
      continue;
    }
    if (c == '\'') {
      if (pos + 1 < text.size() && text[pos + 1] == '\'') {
        pos += 2;
        continue;
      }
      return pos + 1;
    }
    ++pos;
  }
  return std::nullopt;
}

bool IsHexDigit(unsigned char b) {
  return absl::ascii_isdigit(b) || (b >= 'a' && b <= 'f') || (b >= 'A' && b <= 'F');
}

// The end of the digits (and "_" separators) of class `is_digit` from `pos`.
template <class IsDigitFn>
size_t DigitsEnd(std::string_view text, size_t pos, IsDigitFn is_digit) {
  while (pos < text.size()) {
    const auto b = static_cast<unsigned char>(text[pos]);
    if (!is_digit(b) && b != '_') break;
    ++pos;
  }
  return pos;
}

// The end of the number that starts at `pos`, read as DuckDB reads one: a
// hexadecimal or binary integer, or digits with an optional fraction and an
// exponent that has digits. A letter after it starts the next token, so
// "1FROM" is the number 1 and the word FROM.
size_t NumberEnd(std::string_view text, size_t pos) {
  const auto at = [&](size_t k) -> unsigned char {
    return k < text.size() ? static_cast<unsigned char>(text[k]) : 0;
  };
  if (at(pos) == '0' && (at(pos + 1) == 'x' || at(pos + 1) == 'X') && IsHexDigit(at(pos + 2))) {
    return DigitsEnd(text, pos + 2, IsHexDigit);
  }
  if (at(pos) == '0' && (at(pos + 1) == 'b' || at(pos + 1) == 'B') &&
      (at(pos + 2) == '0' || at(pos + 2) == '1')) {
    return DigitsEnd(text, pos + 2, [](unsigned char b) { return b == '0' || b == '1'; });
  }
  size_t end = DigitsEnd(text, pos, absl::ascii_isdigit);
  if (at(end) == '.') end = DigitsEnd(text, end + 1, absl::ascii_isdigit);
  if (at(end) == 'e' || at(end) == 'E') {
    size_t exponent = end + 1;
    if (at(exponent) == '+' || at(exponent) == '-') ++exponent;
    if (absl::ascii_isdigit(at(exponent))) end = DigitsEnd(text, exponent, absl::ascii_isdigit);
  }
  return end;
}

}  // namespace

std::optional<std::pair<std::string, size_t>> ScanQuoted(std::string_view text, size_t pos) {
  std::string name;
  while (pos < text.size()) {
    if (text[pos] == '"') {
      if (pos + 1 < text.size() && text[pos + 1] == '"') {
        name.push_back('"');
        pos += 2;
        continue;
      }
      return std::make_pair(std::move(name), pos + 1);
    }
    name.push_back(text[pos]);
    ++pos;
  }
  return std::nullopt;
}

DuckTokens DuckTokenize(std::string_view text) {
  DuckTokens out;
  auto fail = [&](const char* msg) {
    out.error = msg;
    return out;
  };
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    const auto c = static_cast<unsigned char>(text[i]);
    const auto next = [&](size_t k) -> unsigned char {
      return i + k < n ? static_cast<unsigned char>(text[i + k]) : 0;
    };
    if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '-' && next(1) == '-') {
      while (i < n && text[i] != '\n' && text[i] != '\r') ++i;
      continue;
    }
    if (c == '/' && next(1) == '*') {
      int depth = 1;
      i += 2;
      while (depth > 0) {
        if (i + 1 >= n) return fail("unterminated comment");
        if (text[i] == '/' && text[i + 1] == '*') {
          ++depth;
          i += 2;
        } else if (text[i] == '*' && text[i + 1] == '/') {
          --depth;
          i += 2;
        } else {
          ++i;
        }
      }
      continue;
    }
    const size_t start = i;
    auto string_from = [&](size_t body, bool escapes) -> bool {
      const auto end = ScanString(text, body, escapes);
      if (!end) return false;
      out.toks.push_back({DuckKind::kString, std::string(text.substr(start, *end - start))});
      i = *end;
      return true;
    };
    if (c == '\'') {
      if (!string_from(i + 1, false)) return fail("unterminated string");
      continue;
    }
    if ((c == 'E' || c == 'e') && next(1) == '\'') {
      if (!string_from(i + 2, true)) return fail("unterminated string");
      continue;
    }
    if ((c == 'B' || c == 'b' || c == 'N' || c == 'n' || c == 'X' || c == 'x') && next(1) == '\'') {
      if (!string_from(i + 2, false)) return fail("unterminated string");
      continue;
    }
    if ((c == 'U' || c == 'u') && next(1) == '&' && (next(2) == '\'' || next(2) == '"')) {
      if (next(2) == '\'') {
        if (!string_from(i + 3, false)) return fail("unterminated string");
        continue;
      }
      auto quoted = ScanQuoted(text, i + 3);
      if (!quoted) return fail("unterminated quoted identifier");
      out.toks.push_back({DuckKind::kQident, std::move(quoted->first)});
      i = quoted->second;
      continue;
    }
    if (c == '"') {
      auto quoted = ScanQuoted(text, i + 1);
      if (!quoted) return fail("unterminated quoted identifier");
      out.toks.push_back({DuckKind::kQident, std::move(quoted->first)});
      i = quoted->second;
      continue;
    }
    if (c == '$') {
      if (absl::ascii_isdigit(next(1))) {
        size_t end = i + 1;
        while (end < n && absl::ascii_isdigit(static_cast<unsigned char>(text[end]))) ++end;
        out.toks.push_back({DuckKind::kParam, std::string(text.substr(i, end - i))});
        i = end;
        continue;
      }
      std::optional<size_t> tag_end;
      if (next(1) == '$') {
        tag_end = i + 2;
      } else if (IsIdentStart(next(1))) {
        size_t end = i + 1;
        while (end < n) {
          const auto b = static_cast<unsigned char>(text[end]);
          if (!(IsIdentStart(b) || absl::ascii_isdigit(b))) break;
          ++end;
        }
        if (end < n && text[end] == '$') tag_end = end + 1;
      }
      if (tag_end) {
        const std::string_view tag = text.substr(i, *tag_end - i);
        const size_t close = text.find(tag, *tag_end);
        if (close == std::string_view::npos) return fail("unterminated dollar-quoted string");
        const size_t end = close + tag.size();
        out.toks.push_back({DuckKind::kString, std::string(text.substr(i, end - i))});
        i = end;
        continue;
      }
      out.toks.push_back({DuckKind::kOp, "$"});
      ++i;
      continue;
    }
    if (absl::ascii_isdigit(c) || (c == '.' && absl::ascii_isdigit(next(1)))) {
      const size_t end = NumberEnd(text, i);
      out.toks.push_back({DuckKind::kNumber, std::string(text.substr(i, end - i))});
      i = end;
      continue;
    }
    if (IsIdentStart(c)) {
      size_t end = i + 1;
      while (end < n && IsIdentPart(static_cast<unsigned char>(text[end]))) ++end;
      out.toks.push_back({DuckKind::kIdent, std::string(text.substr(i, end - i))});
      i = end;
      continue;
    }
    out.toks.push_back({DuckKind::kOp, std::string(1, static_cast<char>(c))});
    ++i;
  }
  return out;
}

}  // namespace ks::files::ask
