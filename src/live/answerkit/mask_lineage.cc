/*
 * Finds the output aliases of a query whose values come down to harmless columns, literals and
 * reducing aggregates. The Lineage constructor maps each alias to the select list expressions that
 * define it, using ItemOf over the token reader. Resolves, ExpressionSafe and NameSafe then call
 * each other to follow aliases from one query into another, with the verdict cached per alias.
 * Names are compared in lower case, and a name that none of the rules accepts makes its alias
 * fail.
 */
#include "live/answerkit/mask_lineage.h"

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace ks::live::answerkit {
namespace {

using mask_text::Reader;
using mask_text::Words;

// Aggregates whose result is no single row's value.
const Words kReducing = {
    "COUNT",       "COUNT_BIG", "SUM",      "AVG",   "STDDEV", "VARIANCE", "STDDEV_POP",
    "STDDEV_SAMP", "VAR_POP",   "VAR_SAMP", "STDEV", "STDEVP", "VAR",      "APPROX_COUNT_DISTINCT"};
// Words an expression holds besides names of columns and functions.
const Words kExpressionWords = {
    "CASE", "WHEN",      "THEN",   "ELSE",    "END",     "AND",     "OR",    "NOT",
    "NULL", "IS",        "IN",     "LIKE",    "ILIKE",   "BETWEEN", "TRUE",  "FALSE",
    "AS",   "DISTINCT",  "FROM",   "YEAR",    "QUARTER", "MONTH",   "WEEK",  "DAY",
    "HOUR", "MINUTE",    "SECOND", "DOW",     "ISODOW",  "DOY",     "EPOCH", "INTERVAL",
    "DATE", "TIMESTAMP", "ESCAPE", "COLLATE", "UNKNOWN", "ALL",     "ANY",   "SOME"};
// Words that end a select list item's alias.
const Words kAfterItem = {"FROM",   "INTO",   "WHERE",   "GROUP",  "ORDER",
                          "HAVING", "LIMIT",  "UNION",   "EXCEPT", "INTERSECT",
                          "MINUS",  "WINDOW", "QUALIFY", "OFFSET", "FETCH"};
// Words that end a walk back from an alias before it reaches its SELECT.
const Words kNotSelectList = {"FROM", "JOIN",   "WHERE", "ON",    "USING",  "GROUP", "ORDER",
                              "SET",  "HAVING", "LIMIT", "UNION", "VALUES", "WITH",  "INTO"};
// Words before a "(" that opens a query rather than a function's arguments.
const Words kOpensQuery = {"FROM", "JOIN", "AS", "IN", "EXISTS", "LATERAL", "APPLY", "ANY", "ALL"};

struct Range {
  size_t begin = 0;
  size_t end = 0;
};

// The "(" that holds `at`, or size() at the top.
size_t Enclosing(const Reader& r, size_t at) {
  int balance = 0;
  // Seen from c in f(a, (b), c), the ")" after b raises balance to 1 and its "(" brings it back to
  // 0, so the outer "(" is returned. Started at a "(", the search skips that one, which lets
  // callers climb outwards.
  for (size_t i = at; i-- > 0;) {
    if (r.Punct(i, ")")) ++balance;
    if (r.Punct(i, "(") && balance-- == 0) return i;
  }
  return r.size();
}

// Table names, their aliases, WITH query names and qualifiers: a bare one names a whole row.
std::set<std::string> Relations(const Reader& r) {
  static const Words kFromListStops = {"ON", "GROUP", "ORDER", "WHERE", "HAVING", "SELECT"};
  std::set<std::string> relations;
  for (size_t i = 0; i < r.size(); ++i) {
    if (r.Name(i) && r.Punct(i + 1, ".")) relations.insert(r.LowerText(i));
    // Covers "WITH x AS (" and "WITH x (a, b) AS", and the same after a comma. A name collected
    // here by mistake can only make an alias fail, not pass.
    const bool cte = r.Name(i) && i > 0 &&
                     (r.Word(i - 1, "WITH") || r.Word(i - 1, "RECURSIVE") || r.Punct(i - 1, ",")) &&
                     ((r.Word(i + 1, "AS") && r.Punct(i + 2, "(")) ||
                      (r.Punct(i + 1, "(") && r.Word(r.Closing(i + 1) + 1, "AS")));
    if (cte) relations.insert(r.LowerText(i));
    const size_t open = Enclosing(r, i);
    // FROM also occurs inside function calls, as in EXTRACT(YEAR FROM d), where the next name is a
    // column and not a table.
    const bool in_function =
        open < r.size() && open > 0 && r[open - 1].word && !r.WordIn(open - 1, kOpensQuery);
    const bool list = (r.Word(i, "FROM") && !in_function) || r.Word(i, "JOIN") ||
                      (r.Punct(i, ",") && r.ReachesBack(i, "FROM", kFromListStops));
    if (!list) continue;
    size_t at = i + 1;
    while (r.Word(at, "LATERAL") || r.Word(at, "ONLY")) ++at;
    if (r.Punct(at, "(")) {
      at = r.Closing(at) + 1;
    } else {
      // For "FROM sales.orders AS o" the loop records sales and orders, and the alias step below
      // adds o.
      while (r.Name(at) && !r.WordIn(at, kAfterItem)) {
        relations.insert(r.LowerText(at));
        if (!r.Punct(at + 1, ".")) {
          ++at;
          break;
        }
        at += 2;
      }
    }
    if (r.Word(at, "AS")) ++at;
    if (r.Name(at) && !r.WordIn(at, kNotSelectList) && !r.WordIn(at, kAfterItem)) {
      relations.insert(r.LowerText(at));
    }
  }
  return relations;
}

// The expression of the select list item that `alias` names, when it is one.
std::optional<Range> ItemOf(const Reader& r, size_t alias) {
  const bool ends_item = !r.In(alias + 1) || r.Punct(alias + 1, ",") || r.Punct(alias + 1, ")") ||
                         r.Punct(alias + 1, ";") || r.WordIn(alias + 1, kAfterItem);
  if (!ends_item) return std::nullopt;
  // In "SELECT region, SUM(amount) AS total FROM sales", counting tokens from 0, alias is 8 and
  // end is 7; the walk back meets the comma at 2, so the item is tokens 3 to 6. The alias must be
  // at least 1, since the token before it is read.
  const size_t end = r.Word(alias - 1, "AS") ? alias - 1 : alias;
  const int64_t depth = r[alias].depth;
  std::optional<size_t> begin;
  for (size_t i = end; i-- > 0;) {
    // Deeper tokens are skipped, so a comma inside a function call does not start an item. Leaving
    // the enclosing bracket or meeting a clause word means the alias is not in a select list.
    if (r[i].depth > depth) continue;
    if (r[i].depth < depth || r.WordIn(i, kNotSelectList)) return std::nullopt;
    const bool list_start = r.Word(i, "SELECT") || r.Word(i, "DISTINCT") || r.Word(i, "ALL");
    // The nearest comma or list start fixes the beginning, but the walk goes on until SELECT
    // proves that this is a select list.
    if (!begin && (r.Punct(i, ",") || list_start)) begin = i + 1;
    if (r.Word(i, "SELECT")) break;
    if (i == 0) return std::nullopt;
  }
  if (!begin) return std::nullopt;
  size_t from = *begin;
  if (r.Word(from, "TOP") && r.In(from + 1) && r[from + 1].number) from += 2;
  if (from >= end) return std::nullopt;
  return Range{from, end};
}

class Lineage {
 public:
  Lineage(const Reader& r, const LineageNames& names)
      : r_(r), names_(names), relations_(Relations(r)) {
    for (size_t i = 1; i < r.size(); ++i) {
      if (!r.Name(i) || !r.OutputAlias(i)) continue;
      const std::optional<Range> item = ItemOf(r, i);
      if (item) {
        definitions_[r.LowerText(i)].push_back(*item);
      } else {
        // One occurrence that cannot be traced is enough for Resolves to reject the name wherever
        // it is used.
        undefined_.insert(r.LowerText(i));
      }
    }
  }

  std::set<std::string> Safe() {
    std::set<std::string> safe;
    for (const auto& [alias, ranges] : definitions_) {
      if (Resolves(alias)) safe.insert(alias);
    }
    return safe;
  }

 private:
  enum class State { kOpen, kSafe, kUnsafe };

  // All definitions must pass, since one alias may be defined in several queries of the statement.
  // Callers pass only keys of definitions_, so the lookup by [] adds nothing while Safe iterates
  // over the map.
  bool Resolves(const std::string& alias) {
    if (auto known = state_.find(alias); known != state_.end())
      return known->second == State::kSafe;
    state_[alias] = State::kUnsafe;  // a definition that leads back to itself is no lineage
    bool safe = !undefined_.contains(alias) && !names_.renamed->contains(alias) &&
                !names_.personal->contains(alias) && !relations_.contains(alias);
    for (const Range& range : definitions_[alias]) safe = safe && ExpressionSafe(range);
    state_[alias] = safe ? State::kSafe : State::kUnsafe;
    return safe;
  }

  // Whether the name at `at` sits inside a reducing aggregate that is not windowed, within the
  // select list item that starts at `begin`.
  bool Reduced(size_t at, size_t begin) const {
    // Climbs from bracket to bracket, so in AVG(ROUND(salary)) the second step finds AVG.
    // MAX(salary) does not count, as its result is one row's value, and OVER is excluded because a
    // window can hold a single row.
    for (size_t open = Enclosing(r_, at); open < r_.size() && open > begin;
         open = Enclosing(r_, open)) {
      if (r_.WordIn(open - 1, kReducing) && !r_.Word(r_.Closing(open) + 1, "OVER")) return true;
    }
    return false;
  }

  // Tells COUNT(*) and a multiplication such as price * 2 from a star that stands for columns,
  // whose names could not be checked.
  bool StarSafe(size_t at) const {
    if (at >= 2 && r_.Punct(at - 1, "(") && r_.WordIn(at - 2, {"COUNT", "COUNT_BIG"})) return true;
    const auto operand = [&](size_t i) {
      return r_.In(i) && (r_[i].number || r_[i].string || (r_.Name(i) && !r_.Punct(i - 1, ".")));
    };
    const bool left = at > 0 && (operand(at - 1) || r_.Punct(at - 1, ")"));
    const bool right = operand(at + 1) || r_.Punct(at + 1, "(");
    return left && right;
  }

  bool NameSafe(size_t at, const Range& range) {
    const std::string lower = r_.LowerText(at);
    // This test comes first so that a personal name passes only inside a reducing aggregate, even
    // when it is also an alias or an expression word. The last line makes the default a refusal:
    // an unknown name must be listed as harmless.
    if (names_.personal->contains(lower)) return Reduced(at, range.begin);
    if (relations_.contains(lower)) return false;
    if (definitions_.contains(lower)) return Resolves(lower);
    if (r_[at].word && kExpressionWords.contains(r_[at].upper)) return true;
    if (undefined_.contains(lower) || names_.renamed->contains(lower)) return false;
    return names_.harmless->contains(lower);
  }

  bool ExpressionSafe(const Range& range) {
    for (size_t i = range.begin; i < range.end; ++i) {
      const mask_text::Token& token = r_[i];
      if (token.string || token.number) continue;
      if (r_.Word(i, "SELECT")) return false;
      if (r_.Punct(i, "*")) {
        if (!StarSafe(i)) return false;
        continue;
      }
      // A qualifier is skipped and the name after its dot is judged, so o.salary is checked as
      // salary.
      if (!r_.Name(i) || r_.Punct(i + 1, ".")) continue;
      if (token.word && r_.Punct(i + 1, "(")) continue;                             // a function
      if (token.word && (r_.Word(i - 1, "AS") || r_.Punct(i - 1, "::"))) continue;  // a type
      if (!NameSafe(i, range)) return false;
    }
    return true;
  }

  const Reader& r_;
  const LineageNames& names_;
  const std::set<std::string> relations_;
  std::map<std::string, std::vector<Range>> definitions_;
  std::set<std::string> undefined_;
  std::map<std::string, State> state_;
};

}  // namespace

// With SUM(salary) AS pay in a WITH query and pay * 2 AS doubled outside it, doubled resolves
// through pay, and both are returned unless another rule rejects either name.
std::set<std::string> SafeAliases(const Reader& r, const LineageNames& names) {
  return Lineage(r, names).Safe();
}

}  // namespace ks::live::answerkit
