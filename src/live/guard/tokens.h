// File: live/guard/tokens.h
//
// The guard's lexer as the rest of the system sees it: masking of personal columns, the
// answer engine and the rewriting of database error texts read SQL through Tokens, so that
// they split a query exactly where the guard does.
//
// Example:
//   TokensResult result = Tokens("SELECT N'abc'", "mssql");
//   if (auto* tokens = std::get_if<std::vector<Token>>(&result)) StringValue((*tokens)[1]);  // abc
//
// Pure functions; safe to call from any number of threads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ks::live::guard {

// One token. Operators, punctuation and parameters have all four flags unset.
struct Token {
  bool word = false;    // an unquoted word
  bool quoted = false;  // a quoted identifier
  bool string = false;  // a string literal of any form
  bool number = false;  // a numeric literal
  std::string text;     // as written; a quoted identifier without its quotes
  std::string upper;    // words only: ASCII letters raised
  int64_t depth = 0;    // parentheses open before the token
};

// The lexer's refusal, e.g. "unterminated quoted text".
struct LexError {
  std::string message;
};

using TokensResult = std::variant<std::vector<Token>, LexError>;

// Lexes `sql` for the engine ("postgres", "mysql", "mssql", "oracle"; others get the rules
// common to all).
TokensResult Tokens(std::string_view sql, std::string_view engine);

// The value of a string literal: the text after its first single quote up to its last
// character, doubled quotes read as one. Prefixes (N, E, q) are dropped, backslash escapes are
// left as written, a q-literal keeps its delimiters, and a token without a single quote (a
// dollar-quoted or MySQL double-quoted string) comes back unchanged.
std::string StringValue(const Token& token);

}  // namespace ks::live::guard
