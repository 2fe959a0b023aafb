/*
 * Turns the internal lexer's output into the public Token type, or into a LexError when lexing
 * fails, and reads the value out of a string literal. StringValue works on the raw text that
 * Tokens stores.
 */
#include "live/guard/tokens.h"

#include "live/guard/internal/lexer.h"
#include "live/guard/internal/rules.h"

namespace ks::live::guard {

TokensResult Tokens(std::string_view sql, std::string_view engine) {
  internal::LexResult lexed = internal::Lex(sql, internal::EngineFromName(engine));
  if (!lexed.ok()) return LexError{std::move(lexed.error)};
  std::vector<Token> tokens;
  tokens.reserve(lexed.tokens.size());
  // The reference is not const so that upper can be moved out; RawIdent runs before that, while
  // the token is still whole.
  for (internal::LexToken& tok : lexed.tokens) {
    Token out;
    out.word = tok.kind == internal::TokenKind::kWord;
    out.quoted = tok.kind == internal::TokenKind::kQuoted;
    out.string = tok.kind == internal::TokenKind::kString;
    out.number = tok.kind == internal::TokenKind::kNumber;
    out.text = internal::RawIdent(tok);
    out.upper = std::move(tok.upper);
    out.depth = tok.depth;
    tokens.push_back(std::move(out));
  }
  return tokens;
}

std::string StringValue(const Token& token) {
  const std::string& text = token.text;
  const size_t quote = text.find('\'');
  if (quote == std::string::npos || quote + 1 >= text.size()) return text;
  // For N'abc', quote is 1 and the size 6, so three characters from index 2 remain: abc.
  const std::string_view inner = std::string_view(text).substr(quote + 1, text.size() - quote - 2);
  std::string value;
  value.reserve(inner.size());
  for (size_t pos = 0; pos < inner.size(); ++pos) {
    value.push_back(inner[pos]);
    // Skips the second quote of a pair, so it''s gives it's.
    if (inner[pos] == '\'' && pos + 1 < inner.size() && inner[pos + 1] == '\'') ++pos;
  }
  return value;
}

}  // namespace ks::live::guard
