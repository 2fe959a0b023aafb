/*
 * Turns SQL text into tokens in one left-to-right pass, and turns free labels into lower-case
 * names. ScanSql skips blanks and comments itself, so ReadToken starts on a token's first byte and
 * returns its kind and end, from which the scan goes on. Each token keeps its exact bytes and
 * offsets, and SqlTok::Value strips literal quoting only on request. Snake works on its own and
 * shares nothing with the scanner.
 */
#include "answer/sql_scan.h"

#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/str_replace.h>

#include "base/strings.h"

namespace ks::answer {
namespace {

constexpr size_t kMaxSnakeChars = 40;

// Bytes from 0x80 up count as letters, so a UTF-8 name stays one token. The cast matters where
// char is signed: such bytes would be negative and fail the comparison.
bool StartsWord(char c) {
  return absl::ascii_isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '@' || c == ':' ||
         static_cast<unsigned char>(c) >= 0x80;
}

bool InWord(char c) { return StartsWord(c) || absl::ascii_isdigit(c) || c == '$' || c == '#'; }

// The offset just past a string literal whose opening quote is at `open`.
size_t StringEnd(std::string_view text, size_t open) {
  // A doubled quote is stepped over as a pair, so 'it''s' ends at offset 7, not at 4. A backslash
  // has no special meaning here.
  size_t at = open + 1;
  while (at < text.size()) {
    if (text[at] != '\'') {
      ++at;
    } else if (at + 1 < text.size() && text[at + 1] == '\'') {
      at += 2;
    } else {
      return at + 1;
    }
  }
  return text.size();
}

char ClosingQuote(char open) {
  switch (open) {
    case '[':
      return ']';
    default:
      return open;
  }
}

// The token starting at `at` (not a blank or comment): its kind and end.
std::pair<TokKind, size_t> ReadToken(std::string_view text, size_t at) {
  const char c = text[at];
  const bool has_next = at + 1 < text.size();
  if (c == '\'') return {TokKind::kString, StringEnd(text, at)};
  // Must come before the word test, which would otherwise take the N as a name of its own.
  if ((c == 'N' || c == 'n') && has_next && text[at + 1] == '\'') {
    return {TokKind::kString, StringEnd(text, at + 1)};
  }
  if (c == '"' || c == '`' || c == '[') {
    const size_t close = text.find(ClosingQuote(c), at + 1);
    // npos is tested before adding 1, because npos + 1 wraps to 0 and would send the scan back to
    // the start.
    return {TokKind::kQuoted, close == std::string_view::npos ? text.size() : close + 1};
  }
  if (absl::ascii_isdigit(c) || (c == '.' && has_next && absl::ascii_isdigit(text[at + 1]))) {
    size_t end = at;
    while (end < text.size() && (absl::ascii_isdigit(text[end]) || text[end] == '.' ||
                                 text[end] == 'e' || text[end] == 'E')) {
      ++end;
    }
    return {TokKind::kNumber, end};
  }
  if (StartsWord(c)) {
    size_t end = at;
    while (end < text.size() && InWord(text[end])) ++end;
    return {TokKind::kWord, end};
  }
  if (has_next) {
    const std::string_view pair = text.substr(at, 2);
    if (pair == "!=" || pair == "<=" || pair == "<>" || pair == ">=" || pair == "||") {
      return {TokKind::kSymbol, at + 2};
    }
  }
  return {TokKind::kSymbol, at + 1};
}

}  // namespace

std::vector<SqlTok> ScanSql(std::string_view text) {
  std::vector<SqlTok> tokens;
  int depth = 0;
  size_t at = 0;
  while (at < text.size()) {
    const char c = text[at];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      ++at;
      continue;
    }
    if (text.substr(at).starts_with("--")) {
      const size_t line_end = text.find('\n', at);
      at = line_end == std::string_view::npos ? text.size() : line_end;
      continue;
    }
    if (text.substr(at).starts_with("/*")) {
      const size_t close = text.find("*/", at + 2);
      at = close == std::string_view::npos ? text.size() : close + 2;
      continue;
    }
    const auto [kind, end] = ReadToken(text, at);
    SqlTok tok{.kind = kind, .text = std::string(text.substr(at, end - at)), .pos = at, .end = end};
    // The depth drops before a ")" is stamped and rises after a "(" is, so f(a) gives 0, 0, 1, 0.
    // An unmatched ")" leaves it at 0.
    if (kind == TokKind::kSymbol && tok.text == ")") depth = depth > 0 ? depth - 1 : 0;
    tok.depth = depth;
    if (kind == TokKind::kSymbol && tok.text == "(") ++depth;
    tokens.push_back(std::move(tok));
    at = end;
  }
  return tokens;
}

std::string SqlTok::Value() const {
  std::string_view body = text;
  if (body.starts_with("N'") || body.starts_with("n'")) body.remove_prefix(1);
  // The size test keeps a lone quote from counting as both ends, which would make size() - 2 wrap.
  if (body.size() > 1 && body.front() == '\'' && body.back() == '\'') {
    body = body.substr(1, body.size() - 2);
  }
  return absl::StrReplaceAll(ToAbsl(body), {{"''", "'"}});
}

bool SqlTok::Is(std::string_view word) const {
  return kind == TokKind::kWord && absl::EqualsIgnoreCase(text, ToAbsl(word));
}

std::string Snake(std::string_view label) {
  std::string name;
  bool pending_gap = false;
  for (char raw : label) {
    const char c = absl::ascii_tolower(static_cast<unsigned char>(raw));
    // Bytes outside ASCII count as gaps, so "Café 1" becomes "caf_1".
    if ((c >= 'a' && c <= 'z') || absl::ascii_isdigit(c)) {
      if (pending_gap && !name.empty()) name += '_';
      pending_gap = false;
      name += c;
    } else {
      pending_gap = true;
    }
  }
  // Runs of other characters already collapse to one "_" between kept characters, so the
  // ends carry no "_" here; only the cut can leave one.
  if (name.size() > kMaxSnakeChars) {
    name.resize(kMaxSnakeChars);
    while (!name.empty() && name.back() == '_') name.pop_back();
  }
  // Runs after the cut, so a name with a leading digit can reach 42 characters.
  if (!name.empty() && absl::ascii_isdigit(name.front())) name = "c_" + name;
  return name;
}

}  // namespace ks::answer
