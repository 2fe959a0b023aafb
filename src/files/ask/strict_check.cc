// The strict token check: the parse-tree stage's decisions made from tokens,
// for when DuckDB's tree cannot be had.
#include <unicode/uchar.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "files/ask/gate_internal.h"
#include "files/ask/pycompat.h"

namespace ks::files::ask {
namespace {

// Equal under Unicode simple case folding.
bool FoldEqual(std::string_view a, std::string_view b) {
  const auto ascii = [](std::string_view s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  };
  if (ascii(a) && ascii(b)) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             const auto lower = [](char c) {
               return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
             };
             return lower(x) == lower(y);
           });
  }
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() && j < b.size()) {
    auto [ca, la] = DecodeRune(a.substr(i));
    auto [cb, lb] = DecodeRune(b.substr(j));
    if (u_foldCase(static_cast<UChar32>(ca), U_FOLD_CASE_DEFAULT) !=
        u_foldCase(static_cast<UChar32>(cb), U_FOLD_CASE_DEFAULT)) {
      return false;
    }
    i += la;
    j += lb;
  }
  return i == a.size() && j == b.size();
}

template <class Words>
bool IsWordIn(std::string_view v, const Words& words) {
  return std::any_of(std::begin(words), std::end(words),
                     [&](std::string_view w) { return FoldEqual(v, w); });
}

constexpr std::string_view kDescribeWords[] = {"show", "describe", "summarize", "summarise"};
// TABLE (as in "TABLE name", a query of its own), PIVOT_WIDER and
// PIVOT_LONGER read a table like FROM.
constexpr std::string_view kTargetWords[] = {"from",  "join",        "pivot",       "unpivot",
                                             "table", "pivot_wider", "pivot_longer"};
// Words that begin a query: a parenthesis they follow holds a subquery, never
// the arguments of a call, and they are no table name.
constexpr std::string_view kQueryWords[] = {
    "select", "with", "from", "table", "values", "pivot", "unpivot", "pivot_wider", "pivot_longer"};
constexpr std::string_view kPivotWords[] = {"pivot", "unpivot", "pivot_wider", "pivot_longer"};
constexpr std::string_view kSkippedWords[] = {"lateral", "only"};
constexpr std::string_view kNonCallWords[] = {
    "from",  "join",    "in",    "union", "all",   "except",      "intersect",   "as",
    "and",   "or",      "not",   "on",    "where", "exists",      "select",      "lateral",
    "pivot", "unpivot", "using", "any",   "some",  "pivot_wider", "pivot_longer"};
constexpr std::string_view kClauseEndWords[] = {
    "where",  "group",     "having", "order",  "limit", "qualify", "window", "union",
    "except", "intersect", "offset", "select", "fetch", "into",    "for"};

bool IsOp(const DuckTok& t, std::string_view v) { return t.kind == DuckKind::kOp && t.v == v; }
bool IsIdent(const DuckTok& t) { return t.kind == DuckKind::kIdent; }
bool IsWord(const DuckTok& t, std::string_view word) { return IsIdent(t) && FoldEqual(t.v, word); }

// For every "(" the index of the ")" that closes it, or the end when none
// does; other tokens map to the end.
std::vector<size_t> ClosingParens(const std::vector<DuckTok>& toks) {
  std::vector<size_t> closing(toks.size(), toks.size());
  std::vector<size_t> open;
  for (size_t idx = 0; idx < toks.size(); ++idx) {
    if (IsOp(toks[idx], "(")) open.push_back(idx);
    if (IsOp(toks[idx], ")") && !open.empty()) {
      closing[open.back()] = idx;
      open.pop_back();
    }
  }
  return closing;
}

// The tokens of the recursive term of a body under WITH RECURSIVE whose
// parentheses are at `open` and `close`: from its last top-level UNION up to a
// top-level ORDER, LIMIT or OFFSET. DuckDB binds the terms before that UNION
// without the expression in scope. Nullopt when the last top-level set
// operation is no UNION (the body is then not recursive at all).
std::optional<std::pair<size_t, size_t>> RecursiveTerm(const std::vector<DuckTok>& toks,
                                                       size_t open, size_t close) {
  static constexpr std::string_view kSetOps[] = {"union", "except", "intersect"};
  static constexpr std::string_view kModifiers[] = {"order", "limit", "offset"};
  std::optional<size_t> last_set_op;
  bool last_is_union = false;
  size_t term_end = close;
  int level = 0;
  for (size_t idx = open + 1; idx < close; ++idx) {
    if (IsOp(toks[idx], "(")) ++level;
    if (IsOp(toks[idx], ")")) --level;
    if (level != 0 || !IsIdent(toks[idx])) continue;
    if (IsWordIn(toks[idx].v, kSetOps)) {
      last_set_op = idx;
      last_is_union = FoldEqual(toks[idx].v, "union");
      term_end = close;
    } else if (last_set_op && term_end == close && IsWordIn(toks[idx].v, kModifiers)) {
      term_end = idx;
    }
  }
  if (!last_set_op || !last_is_union) return std::nullopt;
  // UNION BY NAME makes no recursive expression: DuckDB binds the name in
  // its body as a table of the database.
  size_t after = *last_set_op + 1;
  while (after < close && (IsWord(toks[after], "all") || IsWord(toks[after], "distinct"))) ++after;
  if (after < close && IsWord(toks[after], "by")) return std::nullopt;
  return std::make_pair(*last_set_op, term_end);
}

// A common table expression and the tokens where DuckDB lets a query read it:
// from the end of its body up to the ")" that closes the parentheses around
// its WITH, and under WITH RECURSIVE also in the recursive term of its body.
struct ScopedCte {
  std::string name;  // folded
  size_t from;
  size_t to;  // exclusive
};

std::vector<ScopedCte> ScopedCtes(const std::vector<DuckTok>& toks) {
  const std::vector<size_t> closing = ClosingParens(toks);
  const auto close_of = [&](size_t open) { return closing[open]; };
  std::vector<ScopedCte> out;
  std::vector<size_t> open_parens;  // indexes of the "(" still open
  for (size_t with = 0; with < toks.size(); ++with) {
    if (IsOp(toks[with], "(")) open_parens.push_back(with);
    if (IsOp(toks[with], ")") && !open_parens.empty()) open_parens.pop_back();
    if (!IsWord(toks[with], "with")) continue;
    const size_t scope_end = open_parens.empty() ? toks.size() : close_of(open_parens.back());
    size_t j = with + 1;
    const bool recursive = j < toks.size() && IsWord(toks[j], "recursive");
    if (recursive) ++j;
    while (j < toks.size() &&
           (toks[j].kind == DuckKind::kIdent || toks[j].kind == DuckKind::kQident)) {
      const std::string name = FoldName(toks[j].v);
      ++j;
      if (j < toks.size() && IsOp(toks[j], "(")) j = close_of(j) + 1;  // column names
      if (j + 1 < toks.size() && IsWord(toks[j], "using") && IsWord(toks[j + 1], "key")) {
        j += 2;
        if (j < toks.size() && IsOp(toks[j], "(")) j = close_of(j) + 1;
      }
      if (j >= toks.size() || !IsWord(toks[j], "as")) break;
      ++j;
      while (j < toks.size() && (IsWord(toks[j], "not") || IsWord(toks[j], "materialized"))) ++j;
      if (j >= toks.size() || !IsOp(toks[j], "(")) break;
      const size_t body_end = close_of(j);
      out.push_back({name, body_end + 1, scope_end});
      if (recursive && body_end < toks.size()) {
        if (auto term = RecursiveTerm(toks, j, body_end)) {
          out.push_back({name, term->first, term->second});
        }
      }
      j = body_end + 1;
      if (j >= toks.size() || !IsOp(toks[j], ",")) break;
      ++j;
    }
  }
  return out;
}

}  // namespace

bool HasWordToken(const std::vector<DuckTok>& toks, std::initializer_list<std::string_view> words) {
  return std::any_of(toks.begin(), toks.end(),
                     [&](const DuckTok& t) { return IsIdent(t) && IsWordIn(t.v, words); });
}

Refusal CheckTokensStrict(std::string_view cleaned,
                          const std::function<void(const std::string&)>& on_table) {
  const DuckTokens lexed = DuckTokenize(cleaned);
  if (lexed.error) return UnsafeQueryError(kMsgSingleSelect);
  const std::vector<DuckTok>& toks = lexed.toks;

  for (size_t idx = 0; idx < toks.size(); ++idx) {
    if (!IsOp(toks[idx], ";")) continue;
    for (size_t after = idx + 1; after < toks.size(); ++after) {
      if (!IsOp(toks[after], ";")) return UnsafeQueryError(kMsgMultiple);
    }
    break;
  }
  for (const DuckTok& t : toks) {
    if (IsIdent(t) && IsWordIn(t.v, kDescribeWords)) return UnsafeQueryError(kMsgDescribe);
  }
  // A name counts as a common table expression only where DuckDB would read
  // it as one: a name defined in a subquery, or later in the WITH list, is a
  // table of the database at that place.
  const CteSet ctes = CteNames(cleaned);
  const std::vector<ScopedCte> scoped = ScopedCtes(toks);
  const auto is_cte = [&](const std::string& folded, size_t at) {
    return ctes.count(folded) > 0 &&
           std::any_of(scoped.begin(), scoped.end(), [&](const ScopedCte& c) {
             return c.name == folded && c.from <= at && at < c.to;
           });
  };
  for (size_t idx = 0; idx + 1 < toks.size(); ++idx) {
    const DuckTok& t = toks[idx];
    if ((t.kind == DuckKind::kIdent || t.kind == DuckKind::kQident) && IsOp(toks[idx + 1], "(") &&
        DeniedFunction(t.v)) {
      return ReadsOutside(t.v);
    }
  }

  // Parentheses that stand where a table does: "FROM (a CROSS JOIN b)" reads
  // a and b although no target word or comma precedes them.
  std::set<size_t> table_parens;
  auto check_target = [&](size_t t, bool paren_is_table = true) -> Refusal {
    while (t < toks.size() && IsIdent(toks[t]) && IsWordIn(toks[t].v, kSkippedWords)) ++t;
    if (t >= toks.size()) return std::nullopt;
    const DuckTok& tok = toks[t];
    if (IsOp(tok, "(")) {
      if (paren_is_table) table_parens.insert(t);
      return std::nullopt;
    }
    if (IsIdent(tok) && IsWordIn(tok.v, kQueryWords)) return std::nullopt;
    if (tok.kind == DuckKind::kString) return NotDataset(tok.v);
    if (tok.kind != DuckKind::kIdent && tok.kind != DuckKind::kQident) return std::nullopt;
    if (t + 1 < toks.size() && IsOp(toks[t + 1], "(")) {
      if (FoldEqual(tok.v, "unnest")) return std::nullopt;
      return NotDataset(tok.v);
    }
    if (t + 1 < toks.size() && IsOp(toks[t + 1], ".")) return NotDataset(tok.v);
    if (is_cte(FoldName(tok.v), t)) return std::nullopt;
    if (!IsDatasetName(tok.v)) return NotDataset(tok.v);
    if (on_table) on_table(tok.v);
    return std::nullopt;
  };

  // A query that begins in parentheses (VALUES, TABLE, WITH, a PIVOT of its
  // own) lists no further tables after its commas. FROM keeps its list open.
  const auto starts_query = [&](size_t idx) {
    return IsIdent(toks[idx]) && IsWordIn(toks[idx].v, kQueryWords) &&
           !FoldEqual(toks[idx].v, "from") && (idx == 0 || IsOp(toks[idx - 1], "("));
  };

  int depth = 0;
  std::vector<bool> parens;  // true: the parenthesis opens a call
  std::set<int> from_lists;  // depths with an open FROM list
  for (size_t idx = 0; idx < toks.size(); ++idx) {
    const DuckTok& t = toks[idx];
    // A word after "." or AS names a column, a field or an alias, even a
    // reserved one ("l.limit", "1 AS order"): it is no keyword there.
    if (IsIdent(t) && idx > 0 && (IsOp(toks[idx - 1], ".") || IsWord(toks[idx - 1], "as"))) {
      continue;
    }
    if (IsOp(t, "(")) {
      const bool at_table = table_parens.count(idx) > 0;
      const bool subquery =
          idx + 1 < toks.size() && IsIdent(toks[idx + 1]) && IsWordIn(toks[idx + 1].v, kQueryWords);
      bool call = false;
      if (idx > 0 && !at_table && !subquery) {
        const DuckTok& prev = toks[idx - 1];
        call =
            prev.kind == DuckKind::kQident || (IsIdent(prev) && !IsWordIn(prev.v, kNonCallWords));
      }
      parens.push_back(call);
      ++depth;
      if (at_table) {
        // Tables joined inside the parentheses are read like a FROM list.
        from_lists.insert(depth);
        if (auto r = check_target(idx + 1)) return r;
      }
    } else if (IsOp(t, ")")) {
      from_lists.erase(depth);
      --depth;
      if (!parens.empty()) parens.pop_back();
    } else if (IsIdent(t) && IsWordIn(t.v, kTargetWords)) {
      if (!parens.empty() && parens.back()) continue;
      if (FoldEqual(t.v, "from")) from_lists.insert(depth);
      // Written after a table, PIVOT and UNPIVOT are clauses whose
      // parentheses hold aggregates and column names, not a table.
      bool clause = false;
      if (idx > 0 && IsWordIn(t.v, kPivotWords)) {
        const DuckTok& prev = toks[idx - 1];
        clause = IsOp(prev, ")") || prev.kind == DuckKind::kQident ||
                 (IsIdent(prev) && !IsWordIn(prev.v, kNonCallWords));
      }
      if (starts_query(idx)) from_lists.erase(depth);
      if (auto r = check_target(idx + 1, !clause)) return r;
    } else if (IsIdent(t) && (IsWordIn(t.v, kClauseEndWords) || starts_query(idx))) {
      from_lists.erase(depth);
    } else if (IsOp(t, ",") && from_lists.count(depth) > 0) {
      if (auto r = check_target(idx + 1)) return r;
    }
  }
  return std::nullopt;
}

}  // namespace ks::files::ask
