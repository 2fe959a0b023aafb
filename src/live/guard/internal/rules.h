// File: live/guard/internal/rules.h
//
// The steps of Check, each over the token list of one statement. A step returns the first
// refusal it finds, or nothing. Every step is one pass over the tokens (jumps over
// parentheses use the precomputed partner index), so deep nesting costs no more than length.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "absl/container/flat_hash_set.h"
#include "live/guard/guard.h"
#include "live/guard/internal/lexer.h"

namespace ks::live::guard::internal {

// The tokens of one statement with what several steps need about them.
struct Statement {
  Statement(std::vector<LexToken> tokens, Engine engine);

  const LexToken* At(size_t idx) const { return idx < tokens.size() ? &tokens[idx] : nullptr; }
  bool PunctAt(size_t idx, char c) const { return idx < tokens.size() && tokens[idx].IsPunct(c); }
  bool WordAt(size_t idx, std::string_view upper) const {
    return idx < tokens.size() && tokens[idx].IsWord(upper);
  }
  bool Called(size_t idx) const { return PunctAt(idx + 1, '('); }
  bool AfterDot(size_t idx) const { return idx > 0 && tokens[idx - 1].IsPunct('.'); }

  std::vector<LexToken> tokens;
  Engine engine;
  std::vector<size_t> partner;  // for "(" and ")", the index of the other one; else unused
};

using Step = std::optional<Refusal>;

Refusal Refuse(Rule rule, std::string detail, std::string token);

Step CheckStart(const Statement& st);
Step CheckWords(const Statement& st, const absl::flat_hash_set<std::string>& routines);
Step CheckTableShorthand(const Statement& st);
Step CheckXQuery(const Statement& st);
Step CheckGroupByPosition(const Statement& st);
bool TopLevelLimit(const Statement& st);

// The object checks: the exposed tables read, in reference order, or a refusal.
std::variant<std::vector<Object>, Refusal> CheckObjects(const Statement& st, const Policy& policy);

// The names the WITH at token `with` defines, as Ident keys.
std::vector<std::string> WithNames(const Statement& st, size_t with);

// Every one-part call must be one of the engine's built-in functions.
Step CheckCalls(const Statement& st);

// Identifier helpers shared by the steps.
bool IsName(const LexToken& tok);  // a word or a quoted identifier
std::string RawIdent(const LexToken& tok);
std::string NameUpper(const LexToken& tok);  // word: its upper form; quoted: unquoted, ASCII raised
std::string UnicodeUpper(std::string_view text);
std::string UnicodeLower(std::string_view text);
std::string FoldFor(Engine engine, const LexToken& tok);
std::string Ident(Engine engine, const LexToken& tok);

}  // namespace ks::live::guard::internal
