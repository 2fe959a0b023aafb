/*
 * Runs one SQL text through a fixed chain of steps and returns the first refusal, or the text to
 * run with the tables it reads. The lexer's tokens lose their trailing semicolons and move into a
 * Statement, which the later steps read without changing it. Its constructor pairs the
 * parentheses, so that a step can jump over a whole group. Words are checked before objects, and
 * function calls last among the steps that run for every engine.
 */
#include <utility>

#include "absl/strings/ascii.h"
#include "base/strings.h"
#include "live/guard/guard.h"
#include "live/guard/internal/rules.h"

namespace ks::live::guard {

using internal::Engine;
using internal::Statement;
using internal::TokenKind;

std::string_view RuleName(Rule rule) {
  switch (rule) {
    case Rule::kUnreadable:
      return "unreadable";
    case Rule::kEmpty:
      return "empty";
    case Rule::kMultipleStatements:
      return "multiple_statements";
    case Rule::kNotAQuery:
      return "not_a_query";
    case Rule::kLockingRead:
      return "locking_read";
    case Rule::kParameter:
      return "parameter";
    case Rule::kRemoteObject:
      return "remote_object";
    case Rule::kDeniedKeyword:
      return "denied_keyword";
    case Rule::kDeniedFunction:
      return "denied_function";
    case Rule::kSystemCatalog:
      return "system_catalog";
    case Rule::kObjectNotAllowed:
      return "object_not_allowed";
    case Rule::kTableFunction:
      return "table_function";
    case Rule::kDialect:
      return "dialect";
  }
  // Reached only by a value outside the enumerators, since each of them returns above.
  return "unreadable";
}

std::string Refusal::Error() const { return ks::StrCat(RuleName(rule), ": ", detail); }

CheckResult Check(std::string_view sql, const Policy& policy) {
  const Engine engine = internal::EngineFromName(policy.engine);
  internal::LexResult lexed = internal::Lex(sql, engine);
  if (!lexed.ok()) {
    return internal::Refuse(Rule::kUnreadable,
                            ks::StrCat("the query could not be read safely: ", lexed.error), "");
  }
  std::vector<internal::LexToken>& tokens = lexed.tokens;
  while (!tokens.empty() && tokens.back().IsPunct(';')) tokens.pop_back();
  if (tokens.empty()) return internal::Refuse(Rule::kEmpty, "there is no query to run", "");

  const internal::LexToken& last = tokens.back();
  const size_t begin = static_cast<size_t>(tokens.front().pos);
  const size_t end = static_cast<size_t>(last.pos) + last.text.size();
  std::string text(
      ks::ToStd(absl::StripAsciiWhitespace(ks::ToAbsl(sql.substr(begin, end - begin)))));

  const Statement st(std::move(tokens), engine);
  if (auto refusal = internal::CheckStart(st)) return *std::move(refusal);
  // Trailing semicolons are gone by now, so one found here has more tokens behind it. One inside a
  // string is part of that string's token and does not count.
  for (const internal::LexToken& tok : st.tokens) {
    if (tok.IsPunct(';')) {
      return internal::Refuse(Rule::kMultipleStatements, "only one statement may be run at a time",
                              ";");
    }
  }

  absl::flat_hash_set<std::string> routines;
  for (const std::string& routine : policy.routines)
    routines.insert(internal::UnicodeUpper(routine));
  if (auto refusal = internal::CheckWords(st, routines)) return *std::move(refusal);
  if (auto refusal = internal::CheckTableShorthand(st)) return *std::move(refusal);
  if (auto refusal = internal::CheckXQuery(st)) return *std::move(refusal);

  auto objects = internal::CheckObjects(st, policy);
  if (auto* refusal = std::get_if<Refusal>(&objects)) return std::move(*refusal);
  // After the object checks, so that a function used as a table is refused as such.
  if (auto refusal = internal::CheckCalls(st)) return *std::move(refusal);
  // The step itself does not look at the engine and would refuse GROUP BY 1 on any of them.
  if (engine == Engine::kOracle) {
    if (auto refusal = internal::CheckGroupByPosition(st)) return *std::move(refusal);
  }
  return Checked{std::move(text), std::get<std::vector<Object>>(std::move(objects)),
                 internal::TopLevelLimit(st)};
}

namespace internal {

Statement::Statement(std::vector<LexToken> toks, Engine eng)
    : tokens(std::move(toks)), engine(eng), partner(tokens.size(), 0) {
  // A stack of the parentheses still open. In f(a(b)) the indexes 3 and 5 pair first, then 1 and
  // 6; one without a mate keeps 0.
  std::vector<size_t> open;
  for (size_t idx = 0; idx < tokens.size(); ++idx) {
    if (tokens[idx].IsPunct('(')) {
      open.push_back(idx);
    } else if (tokens[idx].IsPunct(')') && !open.empty()) {
      partner[idx] = open.back();
      partner[open.back()] = idx;
      open.pop_back();
    }
  }
}

Refusal Refuse(Rule rule, std::string detail, std::string token) {
  return Refusal{rule, std::move(detail), std::move(token)};
}

}  // namespace internal
}  // namespace ks::live::guard
