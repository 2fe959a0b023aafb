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

// Reads the tokens of one text, left to right. Each step looks at the byte at
// the read position; one that matches takes its token (or skips its blank)
// and says so, and the first that fails records the lexError text.
class DuckLexer {
 public:
  explicit DuckLexer(std::string_view text) : text_(text) {}

  DuckTokens Run() && {
    while (pos_ < text_.size() && !out_.error) {
      const bool taken = SkipBlank() || ReadString() || ReadQuotedIdent() || ReadDollar() ||
                         ReadNumber() || ReadWord();
      if (!taken) ReadOperator();
    }
    return std::move(out_);
  }

 private:
  unsigned char At(size_t k) const {
    return pos_ + k < text_.size() ? static_cast<unsigned char>(text_[pos_ + k]) : 0;
  }

  // Records the failure; the step that met it counts as having read.
  bool Fail(const char* msg) {
    out_.error = msg;
    return true;
  }

  void Take(DuckKind kind, std::string v, size_t end) {
    out_.toks.push_back({kind, std::move(v)});
    pos_ = end;
  }

  // White space, a "--" comment to the end of its line, or a nested block comment.
  bool SkipBlank() {
    const unsigned char c = At(0);
    if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r') {
      ++pos_;
      return true;
    }
    if (c == '-' && At(1) == '-') {
      while (pos_ < text_.size() && text_[pos_] != '\n' && text_[pos_] != '\r') ++pos_;
      return true;
    }
    if (c == '/' && At(1) == '*') return SkipBlockComment();
    return false;
  }

  bool SkipBlockComment() {
    int depth = 1;
    pos_ += 2;
    while (depth > 0) {
      if (pos_ + 1 >= text_.size()) return Fail("unterminated comment");
      if (text_[pos_] == '/' && text_[pos_ + 1] == '*') {
        ++depth;
        pos_ += 2;
      } else if (text_[pos_] == '*' && text_[pos_ + 1] == '/') {
        --depth;
        pos_ += 2;
      } else {
        ++pos_;
      }
    }
    return true;
  }

  // A plain string, or one with a prefix: E'' (backslash escapes), B'', N'',
  // X'' or U&''. The token keeps its prefix and quotes.
  bool ReadString() {
    const unsigned char c = At(0);
    if (c == '\'') return StringFrom(1, false);
    if ((c == 'E' || c == 'e') && At(1) == '\'') return StringFrom(2, true);
    if ((c == 'B' || c == 'b' || c == 'N' || c == 'n' || c == 'X' || c == 'x') && At(1) == '\'') {
      return StringFrom(2, false);
    }
    if ((c == 'U' || c == 'u') && At(1) == '&' && At(2) == '\'') return StringFrom(3, false);
    return false;
  }

  bool StringFrom(size_t body, bool escapes) {
    const auto end = ScanString(text_, pos_ + body, escapes);
    if (!end) return Fail("unterminated string");
    Take(DuckKind::kString, std::string(text_.substr(pos_, *end - pos_)), *end);
    return true;
  }

  // "name" or U&"name"; the token is the name unquoted.
  bool ReadQuotedIdent() {
    const unsigned char c = At(0);
    size_t body;
    if (c == '"') {
      body = 1;
    } else if ((c == 'U' || c == 'u') && At(1) == '&' && At(2) == '"') {
      body = 3;
    } else {
      return false;
    }
    auto quoted = ScanQuoted(text_, pos_ + body);
    if (!quoted) return Fail("unterminated quoted identifier");
    Take(DuckKind::kQident, std::move(quoted->first), quoted->second);
    return true;
  }

  // A parameter ($1), a dollar-quoted string ($$...$$, $tag$...$tag$), or a
  // lone "$" operator.
  bool ReadDollar() {
    if (At(0) != '$') return false;
    if (absl::ascii_isdigit(At(1))) {
      size_t end = pos_ + 1;
      while (end < text_.size() && absl::ascii_isdigit(static_cast<unsigned char>(text_[end])))
        ++end;
      Take(DuckKind::kParam, std::string(text_.substr(pos_, end - pos_)), end);
      return true;
    }
    const std::optional<size_t> tag_end = DollarTagEnd();
    if (!tag_end) {
      Take(DuckKind::kOp, "$", pos_ + 1);
      return true;
    }
    const std::string_view tag = text_.substr(pos_, *tag_end - pos_);
    const size_t close = text_.find(tag, *tag_end);
    if (close == std::string_view::npos) return Fail("unterminated dollar-quoted string");
    const size_t end = close + tag.size();
    Take(DuckKind::kString, std::string(text_.substr(pos_, end - pos_)), end);
    return true;
  }

  // The position after the opening tag ("$$" or "$tag$") at the read position.
  std::optional<size_t> DollarTagEnd() const {
    if (At(1) == '$') return pos_ + 2;
    if (!IsIdentStart(At(1))) return std::nullopt;
    size_t end = pos_ + 1;
    while (end < text_.size()) {
      const auto b = static_cast<unsigned char>(text_[end]);
      if (!(IsIdentStart(b) || absl::ascii_isdigit(b))) break;
      ++end;
    }
    if (end < text_.size() && text_[end] == '$') return end + 1;
    return std::nullopt;
  }

  bool ReadNumber() {
    if (!absl::ascii_isdigit(At(0)) && !(At(0) == '.' && absl::ascii_isdigit(At(1)))) return false;
    const size_t end = NumberEnd(text_, pos_);
    Take(DuckKind::kNumber, std::string(text_.substr(pos_, end - pos_)), end);
    return true;
  }

  bool ReadWord() {
    if (!IsIdentStart(At(0))) return false;
    size_t end = pos_ + 1;
    while (end < text_.size() && IsIdentPart(static_cast<unsigned char>(text_[end]))) ++end;
    Take(DuckKind::kIdent, std::string(text_.substr(pos_, end - pos_)), end);
    return true;
  }

  // Any other byte is an operator of its own.
  void ReadOperator() { Take(DuckKind::kOp, std::string(1, text_[pos_]), pos_ + 1); }

  std::string_view text_;
  size_t pos_ = 0;
  DuckTokens out_;
};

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

DuckTokens DuckTokenize(std::string_view text) { return DuckLexer(text).Run(); }

}  // namespace ks::files::ask
