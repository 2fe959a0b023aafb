// The checks that read short runs of tokens: the TABLE shorthand, table names inside strings,
// Oracle's GROUP BY positions, the top-level row limit, and the allow-list of called
// functions.
#include "absl/strings/ascii.h"
#include "base/strings.h"
#include "live/guard/internal/rules.h"
#include "live/guard/internal/tables.h"

namespace ks::live::guard::internal {
namespace {

bool PrevIsWord(const Statement& st, size_t idx, std::string_view upper) {
  return idx > 0 && st.tokens[idx - 1].IsWord(upper);
}

// Whether the parentheses opening at `open` hold only names separated by commas.
bool NameList(const Statement& st, size_t open) {
  const size_t close = st.partner[open];
  // Turns down "()" and also a parenthesis without a partner, whose index is 0.
  if (close <= open + 1) return false;
  for (size_t idx = open + 1; idx < close; ++idx) {
    // Names stand at odd distances from the parenthesis and commas at even ones: in (a, b) a is at
    // 1, the comma at 2 and b at 3.
    const bool want_name = (idx - open) % 2 == 1;
    if (want_name ? !IsName(st.tokens[idx]) : !st.tokens[idx].IsPunct(',')) return false;
  }
  return true;
}

// A name followed by "(" that is not a call: a column list of a WITH entry or of an alias,
// or a word that is a keyword where it stands.
bool NotACall(const Statement& st, size_t idx) {
  const LexToken& tok = st.tokens[idx];
  const size_t open = idx + 1;
  const LexToken* prev = idx > 0 ? &st.tokens[idx - 1] : nullptr;
  // Quoted identifiers skip these tests, because quoting takes away a word's keyword meaning.
  if (tok.kind == TokenKind::kWord) {
    if (IsKeywordBeforeParenthesis(st.engine, tok.upper)) return true;
    // These words open a clause only straight after a call, as in sum(x) OVER (...). Without the
    // ")" in front, as in SELECT over(x), they get no pass here.
    const bool after_call = prev != nullptr && prev->IsPunct(')');
    if ((tok.upper == "OVER" || tok.upper == "FILTER" || tok.upper == "KEEP" ||
         tok.upper == "AGAINST") &&
        after_call) {
      return true;
    }
    if (tok.upper == "SETS" && PrevIsWord(st, idx, "GROUPING")) return true;
    if (tok.upper == "MATERIALIZED" && (PrevIsWord(st, idx, "AS") || PrevIsWord(st, idx, "NOT"))) {
      return true;
    }
    if (tok.upper == "APPLY" && (PrevIsWord(st, idx, "CROSS") || PrevIsWord(st, idx, "OUTER"))) {
      return true;
    }
    if (tok.upper == "COLUMNS" && prev != nullptr && prev->kind == TokenKind::kString) return true;
  }
  // f(a, b) looks like a column list too, so from here the neighbouring tokens decide; f(1) cannot
  // be one and stays a call.
  if (!NameList(st, open)) return false;
  // alias(column, ...), after AS or straight after a derived table or table function
  if (prev != nullptr && (prev->IsWord("AS") || prev->IsPunct(')'))) return true;
  const bool entry_start =
      prev != nullptr && (prev->IsWord("WITH") || prev->IsWord("RECURSIVE") || prev->IsPunct(','));
  return entry_start && st.WordAt(st.partner[open] + 1, "AS");
}

}  // namespace

Step CheckTableShorthand(const Statement& st) {
  // TABLE t is a statement of its own in PostgreSQL and MySQL, short for SELECT * FROM t.
  if (st.engine != Engine::kPostgres && st.engine != Engine::kMysql) return std::nullopt;
  for (size_t idx = 0; idx < st.tokens.size(); ++idx) {
    if (!st.tokens[idx].IsWord("TABLE") || st.AfterDot(idx)) continue;
    std::string form = "TABLE ";
    // Rebuilds the form for the message from the tokens, without the spaces between them, up to
    // the last part of a dotted name. ONLY gets its space back, so the result can read TABLE ONLY
    // public.orders.
    for (size_t part = idx + 1; part < st.tokens.size(); ++part) {
      const LexToken& tok = st.tokens[part];
      if (!IsName(tok) && !tok.IsPunct('.')) break;
      ks::StrAppend(&form, tok.text);
      if (tok.IsWord("ONLY")) {
        form += ' ';
      } else if (IsName(tok) && !st.PunctAt(part + 1, '.')) {
        break;
      }
    }
    form = std::string(absl::StripAsciiWhitespace(form));
    return Refuse(Rule::kDeniedKeyword,
                  ks::StrCat(form,
                             " reads a whole table without naming it in FROM, which is "
                             "not allowed: write SELECT ... FROM instead"),
                  form);
  }
  return std::nullopt;
}

Step CheckXQuery(const Statement& st) {
  for (size_t idx = 0; idx < st.tokens.size(); ++idx) {
    const LexToken& tok = st.tokens[idx];
    if (tok.kind == TokenKind::kString) {
      // A string is one token, so a table named inside it never appears as a name token to the
      // other steps. The search runs over the lowered text and matches a marker at any position.
      const std::string lower = absl::AsciiStrToLower(ks::ToAbsl(tok.text));
      for (std::string_view marker : ByNameMarkers()) {
        if (lower.find(marker) != std::string::npos) {
          return Refuse(Rule::kDeniedFunction,
                        ks::StrCat("the query reads a table by name from inside a string (", marker,
                                   "), which is not allowed"),
                        std::string(marker));
        }
      }
    }
    if (st.engine == Engine::kOracle && tok.IsWord("CURSOR") && st.Called(idx)) {
      return Refuse(Rule::kDeniedFunction,
                    "a CURSOR expression turns rows into one value, which is not allowed",
                    std::string(tok.text));
    }
  }
  return std::nullopt;
}

// Items are read at the depth of GROUP; a parenthesis inside an item is jumped over whole, so
// the item runs on past it. A second GROUP BY at the same depth starts its own list.
Step CheckGroupByPosition(const Statement& st) {
  const size_t count = st.tokens.size();
  for (size_t group = 0; group + 1 < count; ++group) {
    if (!st.tokens[group].IsWord("GROUP") || !st.WordAt(group + 1, "BY")) continue;
    const int64_t depth = st.tokens[group].depth;
    size_t idx = group + 2;
    while (idx < count) {
      const size_t item = idx;
      bool ends_list = true;
      while (idx < count) {
        const LexToken& tok = st.tokens[idx];
        // A closing parenthesis carries the outer depth, so in (SELECT a FROM t GROUP BY 1) the
        // last one has depth 0 against 1 for GROUP and ends the list.
        if (tok.depth < depth) break;
        if (tok.IsPunct(',')) {
          ends_list = false;
          break;
        }
        if (tok.kind == TokenKind::kWord &&
            (IsGroupByEnd(tok.upper) || (tok.upper == "GROUP" && st.WordAt(idx + 1, "BY")))) {
          break;
        }
        idx = tok.IsPunct('(') ? st.partner[idx] + 1 : idx + 1;
      }
      // Only an item of exactly one token counts, so 1 + 0 passes. In GROUP BY f(a, 1), 2 the
      // first item jumps from its "(" to the comma after the ")" and is left alone; the second is
      // the single token 2 and is refused.
      if (idx == item + 1 && st.tokens[item].kind == TokenKind::kNumber) {
        const std::string number(st.tokens[item].text);
        return Refuse(Rule::kDialect,
                      ks::StrCat("GROUP BY ", number, " groups by the constant ", number,
                                 " on Oracle, not by a column: repeat the grouped expression"),
                      number);
      }
      if (ends_list) break;
      ++idx;  // past the ","
    }
  }
  return std::nullopt;
}

bool TopLevelLimit(const Statement& st) {
  for (size_t idx = 0; idx < st.tokens.size(); ++idx) {
    const LexToken& tok = st.tokens[idx];
    // A limit inside parentheses, as in WITH t AS (SELECT ... LIMIT 5) SELECT * FROM t, does not
    // bound the outer rows, so it is passed over.
    if (tok.depth != 0 || tok.kind != TokenKind::kWord) continue;
    if (tok.upper == "LIMIT" && (st.engine == Engine::kPostgres || st.engine == Engine::kMysql)) {
      return true;
    }
    if (tok.upper == "FETCH" && (st.WordAt(idx + 1, "FIRST") || st.WordAt(idx + 1, "NEXT"))) {
      return true;
    }
    // TOP has to follow SELECT or DISTINCT, so that the word elsewhere, as in ORDER BY top, is not
    // taken for a limit.
    if (tok.upper == "TOP" && st.engine == Engine::kMssql &&
        (PrevIsWord(st, idx, "SELECT") || PrevIsWord(st, idx, "DISTINCT"))) {
      return true;
    }
  }
  return false;
}

Step CheckCalls(const Statement& st) {
  for (size_t idx = 0; idx < st.tokens.size(); ++idx) {
    const LexToken& tok = st.tokens[idx];
    // Only one-part names are judged here: pkg.f(x) is skipped at f, and pkg has no "(" after it.
    if (!IsName(tok) || !st.Called(idx) || st.AfterDot(idx) || NotACall(st, idx)) continue;
    // A quoted name is looked up raised and without its quotes, so "count"(x) is accepted wherever
    // COUNT(x) is.
    if (IsBuiltinFunction(st.engine, NameUpper(tok))) continue;
    return Refuse(Rule::kDeniedFunction,
                  ks::StrCat(RawIdent(tok),
                             " is not one of the built-in functions allowed on this connection"),
                  std::string(tok.text));
  }
  return std::nullopt;
}

}  // namespace ks::live::guard::internal
