/*
 * Turns a query's text into a flat list of tokens, or into one error message and no tokens. Lex
 * checks the encoding of the whole text, then takes one step at a time from a byte position; a
 * step skips space or a comment, emits a token, or sets the error that ends the loop. The order of
 * the branches in a step carries meaning, because several forms share a first character and the
 * engine decides which one applies. The position, the parenthesis depth and the error are shared
 * by the step's helpers and live for a single run. The free functions at the end hold the scanning
 * rules that need no such state.
 */
#include "live/guard/internal/lexer.h"

#include <absl/strings/ascii.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <array>

namespace ks::live::guard::internal {
namespace {

constexpr std::string_view kUnterminatedQuoted = "unterminated quoted text";
constexpr std::string_view kUnbalanced = "unbalanced parentheses";

// Operators tried longest-looking first; the first one found at the position is taken.
constexpr std::array<std::string_view, 13> kOperators = {"<>",  "<=", ">=",  "!=", "||", "::", "=>",
                                                         "->>", "->", "#>>", "#>", "@>", "<@"};

// Holds the first character of each entry in kOperators. An operator added there with a new first
// character must have it added here too, or Punct never tries it.
constexpr std::string_view kOperatorStarts = "<>!|:=-#@";

bool IsAsciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
bool IsSpace(char c) { return c == ' ' || (c >= 9 && c <= 13); }

// Decodes the code point at `pos`; returns its length in bytes, or 0 when the bytes there are
// not valid UTF-8.
int DecodeAt(std::string_view text, size_t pos, UChar32* out) {
  // The casts to int32_t hold because CheckEncoding refuses longer texts before the lexer decodes
  // anything. U8_NEXT moves offset past the sequence and makes c negative when it is malformed: a
  // two-byte letter at 3 leaves offset at 5, so the result is 2.
  int32_t offset = static_cast<int32_t>(pos);
  const int32_t length = static_cast<int32_t>(text.size());
  UChar32 c;
  U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), offset, length, c);
  if (c < 0) return 0;
  *out = c;
  return offset - static_cast<int32_t>(pos);
}

bool IsLetter(UChar32 c) { return c == '_' || u_isalpha(c); }
// Accepts decimal digits of every script, not just 0 to 9. Word asks this for non-ASCII characters
// alone and tests ASCII bytes itself.
bool IsWordPart(UChar32 c) {
  return c == '_' || c == '#' || c == '$' || u_isalpha(c) ||
         u_charType(c) == U_DECIMAL_DIGIT_NUMBER;
}

// Validates the whole text once so that the rules below may decode without re-checking.
std::string_view CheckEncoding(std::string_view sql) {
  if (sql.size() > static_cast<size_t>(INT32_MAX)) return "the text is too long to be read";
  for (size_t pos = 0; pos < sql.size();) {
    const unsigned char byte = static_cast<unsigned char>(sql[pos]);
    // At() returns '\0' past the end of the text, so refusing NUL here keeps that answer from
    // being mistaken for a real character.
    if (byte == 0) return "a NUL byte is not allowed";
    if (byte < 0x80) {
      ++pos;
      continue;
    }
    UChar32 c;
    const int len = DecodeAt(sql, pos, &c);
    if (len == 0) return "the text is not valid UTF-8";
    pos += len;
  }
  return {};
}

class Lexer {
 public:
  Lexer(std::string_view sql, Engine engine) : sql_(sql), engine_(engine) {}

  // Meant for one call per object, since it moves the tokens and the error out of the members. A
  // failure discards the tokens read so far, so callers never get a partial list.
  LexResult Run() {
    LexResult result;
    if (std::string_view bad = CheckEncoding(sql_); !bad.empty()) {
      result.error = std::string(bad);
      return result;
    }
    tokens_.reserve(sql_.size() / 4);
    while (pos_ < sql_.size() && error_.empty()) Step();
    // Catches a "(" left open at the end; a surplus ")" is caught in Punct as soon as it is read.
    if (error_.empty() && depth_ > 0) error_ = std::string(kUnbalanced);
    if (!error_.empty()) {
      result.error = std::move(error_);
      return result;
    }
    result.tokens = std::move(tokens_);
    return result;
  }

 private:
  bool Mysql() const { return engine_ == Engine::kMysql; }
  char At(size_t pos) const { return pos < sql_.size() ? sql_[pos] : '\0'; }
  bool Has(size_t pos) const { return pos < sql_.size(); }

  // The token runs from pos_ up to, not including, `end`, and pos_ then moves to `end`, so tokens
  // come out in text order. Only words get `upper`; for the other kinds it stays empty.
  void Emit(TokenKind kind, size_t end) {
    LexToken tok{kind, sql_.substr(pos_, end - pos_), {}, static_cast<int64_t>(pos_), depth_};
    if (kind == TokenKind::kWord) tok.upper = AsciiUpper(tok.text);
    tokens_.push_back(std::move(tok));
    pos_ = end;
  }

  void SkipLine() {
    const size_t eol = sql_.find('\n', pos_);
    // Stops on the newline, which the next step skips as space. A comment on the last line runs to
    // the end of the text.
    pos_ = eol == std::string_view::npos ? sql_.size() : eol;
  }

  // The end of a string or identifier whose opening quote is at `open`: the quote doubled
  // stays inside, and with `backslash` a backslash takes the next byte in. npos: no end.
  size_t QuotedEnd(size_t open, char quote, bool backslash) const {
    for (size_t pos = open + 1; pos < sql_.size(); ++pos) {
      const char c = sql_[pos];
      if (backslash && c == '\\') {
        ++pos;
        continue;
      }
      if (c == quote) {
        // For 'it''s' opened at 0, the quotes at 3 and 4 are a pair and are stepped over, the one
        // at 6 ends the string, and the result is 7.
        if (At(pos + 1) == quote) {
          ++pos;
          continue;
        }
        return pos + 1;
      }
    }
    return std::string_view::npos;
  }

  // `open` may lie after pos_ when a prefix letter stands before the quote; the emitted token
  // still starts at pos_ and so includes the prefix.
  void Quoted(TokenKind kind, size_t open, char quote, bool backslash,
              std::string_view unterminated) {
    const size_t end = QuotedEnd(open, quote, backslash);
    if (end == std::string_view::npos) {
      error_ = std::string(unterminated);
      return;
    }
    Emit(kind, end);
  }

  // Each branch moves pos_ forward or sets error_, which is what makes the loop in Run end.
  // Comments and prefixed quotes must be tried before words and punctuation, or N'x' would be
  // split into a word and a string.
  void Step() {
    const char c = sql_[pos_];
    const char next = At(pos_ + 1);
    if (IsSpace(c)) {
      ++pos_;
    } else if (c == '-' && next == '-' &&
               (!Mysql() || !Has(pos_ + 2) || static_cast<unsigned char>(sql_[pos_ + 2]) <= 32)) {
      // On MySQL the two dashes count as a comment only before a byte of 32 or less or at the end
      // of the text, so "5--3" gives 5, -, - and 3 there, while other engines drop the rest of the
      // line.
      SkipLine();
    } else if (c == '#' && Mysql()) {
      SkipLine();
    } else if (c == '/' && next == '*') {
      BlockComment();
    } else if (engine_ == Engine::kPostgres && (c == 'U' || c == 'u') && next == '&' &&
               (At(pos_ + 2) == '"' || At(pos_ + 2) == '\'')) {
      // Nothing here decodes such escapes, so the token's text would not show the name it stands
      // for.
      error_ = "Unicode-escaped names and strings (U&) are not allowed";
    } else if (c == '\'') {
      Quoted(TokenKind::kString, pos_, '\'', Mysql(), kUnterminatedQuoted);
    } else if ((c == 'N' || c == 'n' || c == 'E' || c == 'e') && next == '\'') {
      Quoted(TokenKind::kString, pos_ + 1, '\'', Mysql() || c == 'E' || c == 'e',
             kUnterminatedQuoted);
    } else if (engine_ == Engine::kOracle && (c == 'q' || c == 'Q') && next == '\'' &&
               Has(pos_ + 2)) {
      EmitSkipped(SkipOracleQ(sql_, pos_), "unterminated q'' literal");
    } else if (engine_ == Engine::kPostgres && c == '$' && DollarTagEnd() != 0) {
      // "$1" does not come here: DollarTagEnd returns 0 when a digit follows the "$", and the text
      // goes on to be read as a parameter.
      EmitSkipped(SkipDollarQuoted(sql_, pos_), "unterminated $$ string");
    } else if (c == '"') {
      Quoted(Mysql() ? TokenKind::kString : TokenKind::kQuoted, pos_, '"', Mysql(),
             kUnterminatedQuoted);
    } else if (c == '`' && Mysql()) {
      Quoted(TokenKind::kQuoted, pos_, '`', false, kUnterminatedQuoted);
    } else if (c == '[' && engine_ == Engine::kMssql) {
      // The closing bracket plays the part of the quote, so in [a]]b] the doubled "]]" stays
      // inside one name.
      Quoted(TokenKind::kQuoted, pos_, ']', false, "unterminated [identifier]");
    } else if (absl::ascii_isdigit(c) || (c == '.' && absl::ascii_isdigit(next))) {
      Number();
    } else if (StartsParameter(c, next)) {
      Parameter(c == '@');
    } else if (IsWordStart(sql_.substr(pos_))) {
      Word();
    } else {
      Punct();
    }
  }

  void EmitSkipped(int64_t end, std::string_view unterminated) {
    if (end < 0) {
      error_ = std::string(unterminated);
      return;
    }
    Emit(TokenKind::kString, static_cast<size_t>(end));
  }

  void BlockComment() {
    const char third = At(pos_ + 2);
    if (Mysql() &&
        (third == '!' || third == '+' || ((third == 'M' || third == 'm') && At(pos_ + 3) == '!'))) {
      error_ = "executable comment (/*! /*M! or /*+) is not allowed";
      return;
    }
    const bool nested = engine_ == Engine::kPostgres || engine_ == Engine::kMssql;
    const int64_t end = SkipBlockComment(sql_, pos_, nested);
    if (end < 0) {
      error_ = "unterminated /* comment";
      return;
    }
    pos_ = static_cast<size_t>(end);
  }

  // Length of "$tag$" at the position (the closing "$" included), or 0 when none stands there.
  size_t DollarTagEnd() const {
    size_t pos = pos_ + 1;
    if (Has(pos) && absl::ascii_isdigit(sql_[pos])) return 0;
    while (Has(pos) && (IsAsciiAlnum(sql_[pos]) || sql_[pos] == '_')) ++pos;
    return At(pos) == '$' ? pos + 1 - pos_ : 0;
  }

  bool StartsParameter(char c, char next) const {
    if (c == '?') return true;
    if (c == ':') {
      // In "a::int" the first colon is followed by another colon, not a word start, so it is no
      // parameter and Punct takes "::" whole.
      return IsWordStart(sql_.substr(pos_ + 1)) && (pos_ == 0 || sql_[pos_ - 1] != ':');
    }
    if (c == '$') return absl::ascii_isdigit(next);
    // User and system variables on MySQL read server state like SQL Server's do.
    return c == '@' && (engine_ == Engine::kMssql || Mysql());
  }

  void Parameter(bool at_sign) {
    size_t end = pos_ + 1;
    while (Has(end) &&
           (IsAsciiAlnum(sql_[end]) || sql_[end] == '_' || (at_sign && sql_[end] == '@'))) {
      ++end;
    }
    Emit(TokenKind::kParam, end);
  }

  void Number() {
    size_t end = pos_;
    while (Has(end)) {
      const char c = sql_[end];
      if (absl::ascii_isdigit(c) || c == '.' || c == 'e' || c == 'E') {
        ++end;
      } else if ((c == '+' || c == '-') && end > pos_ &&
                 (sql_[end - 1] == 'e' || sql_[end - 1] == 'E')) {
        ++end;
      } else {
        break;
      }
    }
    Emit(TokenKind::kNumber, end);
  }

  // Takes "$" and "#" inside a word, so the "$$" in "a$$b" does not open a dollar-quoted string.
  void Word() {
    size_t end = pos_;
    while (Has(end)) {
      const unsigned char byte = static_cast<unsigned char>(sql_[end]);
      if (byte < 0x80) {
        if (!IsAsciiAlnum(static_cast<char>(byte)) && byte != '_' && byte != '#' && byte != '$')
          break;
        ++end;
        continue;
      }
      UChar32 c;
      const int len = DecodeAt(sql_, end, &c);
      if (len == 0 || !IsWordPart(c)) break;
      end += len;
    }
    Emit(TokenKind::kWord, end);
  }

  void Punct() {
    const std::string_view rest = sql_.substr(pos_);
    const char c = rest[0];
    if (rest.size() > 1 && kOperatorStarts.find(c) != std::string_view::npos) {
      for (std::string_view op : kOperators) {
        if (rest.starts_with(op)) {
          Emit(TokenKind::kPunct, pos_ + op.size());
          return;
        }
      }
    }
    if (static_cast<unsigned char>(c) >= 0x80) {
      UChar32 code_point;
      const int len = DecodeAt(sql_, pos_, &code_point);
      error_ = "unexpected character '" + std::string(rest.substr(0, len == 0 ? 1 : len)) + "'";
      return;
    }
    // "(" is emitted before the depth grows and ")" after it shrinks, so a pair carries the same
    // depth and its content one more: "(a)" gives 0, 1, 0. ObjectWalk relies on this to match
    // lists with parentheses.
    if (c == '(') {
      Emit(TokenKind::kPunct, pos_ + 1);
      ++depth_;
      return;
    }
    if (c == ')') {
      if (--depth_ < 0) {
        error_ = std::string(kUnbalanced);
        return;
      }
    }
    Emit(TokenKind::kPunct, pos_ + 1);
  }

  std::string_view sql_;
  Engine engine_;
  size_t pos_ = 0;
  int64_t depth_ = 0;
  std::vector<LexToken> tokens_;
  std::string error_;
};

}  // namespace

// The match is exact and in lower case; any other spelling gives kOther, which turns off the
// engine-specific rules.
Engine EngineFromName(std::string_view name) {
  if (name == "postgres") return Engine::kPostgres;
  if (name == "mysql" || name == "mariadb") return Engine::kMysql;
  if (name == "mssql") return Engine::kMssql;
  if (name == "oracle") return Engine::kOracle;
  return Engine::kOther;
}

LexResult Lex(std::string_view sql, Engine engine) { return Lexer(sql, engine).Run(); }

bool IsWordStart(std::string_view rest) {
  if (rest.empty()) return false;
  const unsigned char byte = static_cast<unsigned char>(rest[0]);
  // Setting bit 0x20 folds A to Z onto a to z, so 'A' (0x41) becomes 0x61, and no other ASCII byte
  // lands in that range by it.
  if (byte < 0x80) return byte == '_' || ((byte | 0x20) >= 'a' && (byte | 0x20) <= 'z');
  UChar32 c;
  return DecodeAt(rest, 0, &c) != 0 && IsLetter(c);
}

int64_t SkipBlockComment(std::string_view sql, size_t start, bool nested) {
  int level = 0;
  size_t pos = start;
  while (pos + 1 < sql.size()) {
    if (sql[pos] == '/' && sql[pos + 1] == '*') {
      if (level == 0 || nested) ++level;
      pos += 2;
    } else if (sql[pos] == '*' && sql[pos + 1] == '/') {
      if (level == 1) return static_cast<int64_t>(pos + 2);
      --level;
      pos += 2;
    } else {
      ++pos;
    }
  }
  return -1;
}

// `start` is on the q, so the delimiter is two bytes on. In q'[it's]' the quote at 5 does not
// follow "]" and is passed over; the pair at 7 and 8 ends the literal, giving 9.
int64_t SkipOracleQ(std::string_view sql, size_t start) {
  const size_t open = start + 2;
  if (open >= sql.size()) return -1;
  char close = sql[open];
  switch (close) {
    case '(':
      close = ')';
      break;
    case '[':
      close = ']';
      break;
    case '{':
      close = '}';
      break;
    case '<':
      close = '>';
      break;
    default:
      break;
  }
  for (size_t pos = open + 1; pos + 1 < sql.size(); ++pos) {
    if (sql[pos] == close && sql[pos + 1] == '\'') return static_cast<int64_t>(pos + 2);
  }
  return -1;
}

// Expects an opening tag at `start`, which the lexer confirms first with DollarTagEnd. The tag
// includes both "$" signs, so in "$a$x$$y$a$" the inner "$$" is content and the result is 10.
int64_t SkipDollarQuoted(std::string_view sql, size_t start) {
  const size_t tag_end = sql.find('$', start + 1);
  if (tag_end == std::string_view::npos) return -1;
  const std::string_view tag = sql.substr(start, tag_end + 1 - start);
  const size_t close = sql.find(tag, tag_end + 1);
  if (close == std::string_view::npos) return -1;
  return static_cast<int64_t>(close + tag.size());
}

// Changes a to z alone, whatever the locale, so multi-byte characters and the length in bytes stay
// as they were.
std::string AsciiUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

}  // namespace ks::live::guard::internal
