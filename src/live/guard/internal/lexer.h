// File: live/guard/internal/lexer.h
//
// The guard's own SQL lexer. It knows each engine's quoting, comment and parameter rules and
// the depth of parentheses, but no keywords and no grammar: any run of letters is a word.
// Every rule of the guard reads the token list made here, never the raw text, so what the
// lexer cannot read with certainty it refuses instead of guessing.
//
// Pure functions; safe to call from any number of threads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ks::live::guard::internal {

enum class Engine { kPostgres, kMysql, kMssql, kOracle, kOther };

// "postgres", "mysql" (also "mariadb"), "mssql", "oracle"; anything else is kOther, which gets
// only the rules that hold for every engine.
Engine EngineFromName(std::string_view name);

enum class TokenKind : int64_t { kWord, kQuoted, kString, kNumber, kPunct, kParam };

struct LexToken {
  TokenKind kind;
  std::string_view text;  // a slice of the lexed text, quotes and prefixes included
  std::string upper;      // kWord only: ASCII letters raised, every other byte unchanged
  int64_t pos = 0;        // byte offset of the first byte
  int64_t depth = 0;      // parentheses open before the token; "(" and ")" carry the outer depth

  bool IsPunct(char c) const {
    return kind == TokenKind::kPunct && text.size() == 1 && text[0] == c;
  }
  bool IsWord(std::string_view upper_word) const {
    return kind == TokenKind::kWord && upper == upper_word;
  }
};

struct LexResult {
  std::vector<LexToken> tokens;  // empty when error is set
  std::string error;             // the first error met; empty on success
  bool ok() const { return error.empty(); }
};

// Lexes the whole text. The first error ends the work and no partial list is returned.
// Comments and whitespace yield no tokens. Text that is not valid UTF-8 or holds a NUL byte is
// refused outright: a server decoding it differently could see other statement boundaries.
LexResult Lex(std::string_view sql, Engine engine);

// Whether `rest` begins with a Unicode letter or "_". Empty or invalid UTF-8: no.
bool IsWordStart(std::string_view rest);

// The offset just past a block comment starting at `start` ("/*"), or -1 when unterminated.
int64_t SkipBlockComment(std::string_view sql, size_t start, bool nested);

// The offset just past an Oracle q'..' literal starting at `start` (the "q"), or -1.
int64_t SkipOracleQ(std::string_view sql, size_t start);

// The offset just past a dollar-quoted string starting at `start` (the first "$"), or -1.
int64_t SkipDollarQuoted(std::string_view sql, size_t start);

// ASCII letters raised; every other byte unchanged.
std::string AsciiUpper(std::string_view text);

}  // namespace ks::live::guard::internal
