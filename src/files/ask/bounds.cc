// The bounds of the gate: what any query must meet before the gate's own
// lexer or DuckDB's parser reads it, so that no text can cost them more than
// a fixed budget.
#include <absl/strings/str_format.h>

#include <string>

#include "base/text.h"
#include "files/ask/gate_internal.h"

namespace ks::files::ask {
namespace {

bool IsWordToken(const DuckTok& t, std::string_view lower) {
  if (t.kind != DuckKind::kIdent || t.v.size() != lower.size()) return false;
  for (size_t k = 0; k < lower.size(); ++k) {
    char c = t.v[k];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[k]) return false;
  }
  return true;
}

bool IsOpToken(const DuckTok& t, char op) {
  return t.kind == DuckKind::kOp && t.v.size() == 1 && t.v[0] == op;
}

// Whether the "AS" at `as` opens the body of a common table expression:
// "AS (", "AS MATERIALIZED (" or "AS NOT MATERIALIZED (".
bool OpensCteBody(const std::vector<DuckTok>& toks, size_t as) {
  size_t next = as + 1;
  if (next < toks.size() && IsWordToken(toks[next], "not")) ++next;
  if (next < toks.size() && IsWordToken(toks[next], "materialized")) ++next;
  return next < toks.size() && IsOpToken(toks[next], '(');
}

}  // namespace

Refusal CheckBounds(std::string_view query) {
  if (query.size() > kMaxQueryBytes) {
    return UnsafeQueryError(
        absl::StrFormat("The query is %d bytes long; a query may be at most %d bytes.",
                        query.size(), kMaxQueryBytes));
  }
  if (!ks::IsValidUtf8(query)) {
    return UnsafeQueryError("The query is not valid UTF-8 text.");
  }
  // Text after an unterminated string or comment is one token to DuckDB as
  // well: only the tokens before it count.
  const std::vector<DuckTok> toks = DuckTokenize(query).toks;
  size_t depth = 0;
  size_t ctes = 0;
  size_t query_blocks = 0;
  for (size_t idx = 0; idx < toks.size(); ++idx) {
    const DuckTok& t = toks[idx];
    if (IsOpToken(t, '(')) {
      if (++depth > kMaxNestingDepth) {
        return UnsafeQueryError(absl::StrFormat(
            "The query nests parentheses more than %d deep, which is more than any question "
            "needs.",
            kMaxNestingDepth));
      }
    } else if (IsOpToken(t, ')')) {
      if (depth > 0) --depth;
    } else if (IsWordToken(t, "as") && OpensCteBody(toks, idx)) {
      if (++ctes > kMaxCtes) {
        return UnsafeQueryError(absl::StrFormat(
            "The query defines more than %d common table expressions, which is more than any "
            "question needs.",
            kMaxCtes));
      }
    } else if (IsWordToken(t, "select") ||
               (IsWordToken(t, "from") && idx > 0 && IsOpToken(toks[idx - 1], '('))) {
      if (++query_blocks > kMaxQueryBlocks) {
        return UnsafeQueryError(absl::StrFormat(
            "The query holds more than %d SELECT blocks and subqueries, which is more than any "
            "question needs.",
            kMaxQueryBlocks));
      }
    }
  }
  return std::nullopt;
}

}  // namespace ks::files::ask
