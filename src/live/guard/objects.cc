// The object checks: every table reference must name an exposed table, a name the query's
// own WITH clause defines, an allowed table function or the engine's dummy table.
#include <utility>

#include "absl/container/flat_hash_map.h"
#include "base/strings.h"
#include "live/guard/internal/rules.h"
#include "live/guard/internal/tables.h"

namespace ks::live::guard::internal {
namespace {

constexpr std::string_view kNotExposed = " is not one of the tables exposed for this connection";

bool FoldsWholeKey(Engine engine) { return engine == Engine::kMysql || engine == Engine::kMssql; }

std::string Key(Engine engine, std::string_view schema, std::string_view name) {
  // The NUL keeps the two parts apart, so ("ab", "c") and ("a", "bc") give different keys. The
  // explicit length of 1 is needed because a bare "\0" literal would be taken as empty.
  std::string key = ks::StrCat(schema, std::string_view("\0", 1), name);
  // MySQL and SQL Server keys are lowered as a whole, so "Orders" and "ORDERS" meet in the index
  // there; on other engines the key keeps the case it is given.
  return FoldsWholeKey(engine) ? UnicodeLower(key) : key;
}

// Where a reference was read: the exposed table it names (or none), where the walk goes on,
// or the refusal that ends the check.
struct Reference {
  // Null without a refusal means there is no exposed table to record, as for a WITH name or an
  // allowed table function.
  const Object* object = nullptr;
  size_t next = 0;
  std::optional<Refusal> refusal;
  bool bracket = false;  // next is a "(" that stands where a table may: a derived table or join
};

// Walks the tokens once, left to right, and looks up a name wherever a table may stand. It keeps
// references to the statement and the policy, and index_ points into policy.exposed, so both must
// outlive the walk and that vector must not change during it.
class ObjectWalk {
 public:
  ObjectWalk(const Statement& st, const Policy& policy) : st_(st), policy_(policy) {
    for (const Object& object : policy.exposed) {
      // When two exposed objects fold to the same key, try_emplace keeps the first.
      index_.try_emplace(Key(st.engine, object.schema, object.name), &object);
    }
  }

  // Gives the exposed tables in reading order, with a table named twice listed twice, or the first
  // refusal met.
  std::variant<std::vector<Object>, Refusal> Run() {
    std::vector<Object> read;
    std::vector<bool> subquery;       // one flag per open parenthesis
    std::vector<int64_t> open_lists;  // depths with an open table list, ascending
    std::vector<size_t> open_parens;  // indexes of the open "("
    size_t idx = 0;
    bool in_bracket = false;  // the token is a "(" standing where a table may
    while (idx < st_.tokens.size()) {
      const LexToken& tok = st_.tokens[idx];
      bool reference_follows = false;
      // The flag holds for one token only: it is taken and cleared here, and set again only where
      // a "(" again stands in a table's place.
      const bool bracket = std::exchange(in_bracket, false);
      while (!scopes_.empty() && idx >= scopes_.back().end) EndScope();
      if (tok.IsWord("WITH")) {
        // Inside parentheses the scope ends at the ")" matching the innermost open "("; otherwise
        // it lasts to the end of the tokens. The loop above drops it once idx gets there.
        BeginScope(idx, open_parens.empty() ? st_.tokens.size() : st_.partner[open_parens.back()]);
      }
      if (tok.IsPunct('(')) {
        open_parens.push_back(idx);
        const bool nested = st_.PunctAt(idx + 1, '(');
        const bool query = st_.WordAt(idx + 1, "SELECT") || st_.WordAt(idx + 1, "WITH");
        // A "(" directly inside another is flagged as well, since the query may start deeper, as
        // in "((SELECT 1) UNION (SELECT 2))".
        subquery.push_back(query || nested);
        // A bracketed join, "(a JOIN b ON ...)": its first table follows the "(" directly.
        if (bracket && nested) {
          in_bracket = true;
        } else if (bracket && !query && !st_.WordAt(idx + 1, "VALUES")) {
          // The content of the bracket lies one level deeper than the "(", so its list is opened
          // at that depth.
          Open(open_lists, tok.depth + 1);
          reference_follows = true;
        }
      } else if (tok.IsPunct(')')) {
        // The ")" has the depth of its "(", so the loop below closes the lists opened inside the
        // pair and leaves the one around it open.
        if (!subquery.empty()) subquery.pop_back();
        if (!open_parens.empty()) open_parens.pop_back();
        while (!open_lists.empty() && open_lists.back() > tok.depth) open_lists.pop_back();
      } else if (tok.IsWord("FROM")) {
        // A FROM in a function call, as in EXTRACT(YEAR FROM d), introduces no table; the flag of
        // its parenthesis is false and it is passed over.
        if (subquery.empty() || subquery.back()) {
          Open(open_lists, tok.depth);
          reference_follows = true;
        }
      } else if (tok.IsWord("JOIN") || tok.IsWord("APPLY") ||
                 (st_.engine == Engine::kMysql && tok.IsWord("STRAIGHT_JOIN"))) {
        Open(open_lists, tok.depth);
        reference_follows = true;
      } else if (tok.IsPunct(',')) {
        // A comma separates tables only at the depth of the innermost open list. In "FROM a, f(x,
        // y), b" the list is at 0 and the comma between x and y at 1, so x and y are not looked up
        // as tables.
        reference_follows = !open_lists.empty() && open_lists.back() == tok.depth;
      } else if (tok.kind == TokenKind::kWord && IsFromClauseEnd(tok.upper)) {
        // Without this the comma in "FROM a ORDER BY x, y" would make y a table reference.
        if (!open_lists.empty() && open_lists.back() == tok.depth) open_lists.pop_back();
      }
      ++idx;
      if (!reference_follows || idx >= st_.tokens.size()) continue;
      Reference ref = TableRef(idx);
      if (ref.refusal) return *std::move(ref.refusal);
      if (ref.object != nullptr) read.push_back(*ref.object);
      idx = ref.next;
      in_bracket = ref.bracket;
    }
    return read;
  }

 private:
  static void Open(std::vector<int64_t>& open_lists, int64_t depth) {
    // A JOIN after a FROM at the same depth adds nothing, which keeps the depths strictly
    // ascending.
    if (open_lists.empty() || open_lists.back() < depth) open_lists.push_back(depth);
  }

  Reference TableRef(size_t idx) const {
    while (st_.WordAt(idx, "LATERAL") || st_.WordAt(idx, "ONLY")) ++idx;
    const LexToken* first = st_.At(idx);
    if (first == nullptr) return {nullptr, idx, std::nullopt};
    // The "(" is left unread so that Run handles it like any other parenthesis, with the bracket
    // flag telling it where it stands.
    if (first->IsPunct('(')) return {nullptr, idx, std::nullopt, true};
    if (first->IsPunct('#') && st_.engine == Engine::kMssql) return TempTable(idx);
    if (!IsName(*first)) return {nullptr, idx, std::nullopt};

    std::vector<const LexToken*> parts = {first};
    size_t last = idx;
    // Goes on only when a name follows the dot, so `last` ends on the last part of the name: in
    // "s.t" it moves from idx to idx + 2.
    while (st_.PunctAt(last + 1, '.') && st_.At(last + 2) != nullptr &&
           IsName(st_.tokens[last + 2])) {
      last += 2;
      parts.push_back(&st_.tokens[last]);
    }
    std::string shown;
    for (const LexToken* part : parts) ks::StrAppend(&shown, shown.empty() ? "" : ".", part->text);
    const size_t next = last + 1;

    if (st_.Called(last)) {
      // Only a plain, unqualified word can be an allowed table function; a quoted or
      // schema-qualified name is refused even when its last part is on the list.
      if (parts.size() == 1 && first->kind == TokenKind::kWord &&
          IsTableFunction(st_.engine, first->upper)) {
        return {nullptr, next, std::nullopt};
      }
      return Refused(Rule::kTableFunction,
                     ks::StrCat(shown, "(...) cannot be used as a table here"), shown);
    }
    switch (parts.size()) {
      case 1:
        return OnePart(*first, shown, next);
      case 2:
        return TwoParts(*parts[0], *parts[1], shown, next);
      case 3: {
        // A leading database name is accepted on PostgreSQL and SQL Server if it equals the
        // policy's own, ignoring case. With the database "shop", "Shop.public.orders" is then
        // looked up as public.orders.
        const bool same_database =
            (st_.engine == Engine::kPostgres || st_.engine == Engine::kMssql) &&
            UnicodeLower(RawIdent(*parts[0])) == UnicodeLower(policy_.database);
        if (!same_database) {
          return Refused(Rule::kRemoteObject,
                         ks::StrCat(shown, " names another database; only ", policy_.database,
                                    " can be queried on this connection"),
                         shown);
        }
        return TwoParts(*parts[1], *parts[2], shown, next);
      }
      default:
        return Refused(Rule::kRemoteObject,
                       ks::StrCat(shown,
                                  " names a linked server or remote database, which is "
                                  "not allowed"),
                       shown);
    }
  }

  Reference OnePart(const LexToken& name, const std::string& shown, size_t next) const {
    if (auto cte = cte_names_.find(Ident(st_.engine, name));
        cte != cte_names_.end() && cte->second > 0) {
      return {nullptr, next, std::nullopt};
    }
    if (name.IsWord("DUAL") && (st_.engine == Engine::kOracle || st_.engine == Engine::kMysql)) {
      return {nullptr, next, std::nullopt};
    }
    const std::string folded = FoldFor(st_.engine, name);
    // The schemas are tried in the policy's order and the first that has the name wins.
    for (const std::string& schema : policy_.schemas) {
      if (auto hit = index_.find(Key(st_.engine, schema, folded)); hit != index_.end()) {
        return {hit->second, next, std::nullopt};
      }
    }
    return Refused(Rule::kObjectNotAllowed, ks::StrCat(shown, kNotExposed), shown);
  }

  Reference TwoParts(const LexToken& schema, const LexToken& name, const std::string& shown,
                     size_t next) const {
    const std::string key = Key(st_.engine, FoldFor(st_.engine, schema), FoldFor(st_.engine, name));
    // The lookup comes before the test for system schemas, so a catalog view that is itself
    // exposed is accepted; for the rest that test only picks the rule and the message.
    if (auto hit = index_.find(key); hit != index_.end()) return {hit->second, next, std::nullopt};
    if (IsSystemSchema(UnicodeUpper(RawIdent(schema)))) {
      return Refused(Rule::kSystemCatalog,
                     ks::StrCat(shown, " is part of the database's own catalog and is not exposed"),
                     shown);
    }
    return Refused(Rule::kObjectNotAllowed, ks::StrCat(shown, kNotExposed), shown);
  }

  // "#name" and "##name" on SQL Server are temporary tables, the second kind shared between
  // sessions: never exposed.
  Reference TempTable(size_t idx) const {
    std::string shown;
    while (st_.PunctAt(idx, '#')) shown += st_.tokens[idx++].text;
    // The name may be missing after the "#"; the refusal then shows the signs alone.
    if (const LexToken* name = st_.At(idx); name != nullptr && IsName(*name)) shown += name->text;
    return Refused(Rule::kObjectNotAllowed, ks::StrCat(shown, kNotExposed), shown);
  }

  // The names a WITH defines hold from the WITH to the end of the parenthesis around it (or
  // of the query), so a name defined inside a subquery never hides a table outside it.
  struct Scope {
    size_t end;
    std::vector<std::string> names;
  };

  void BeginScope(size_t with, size_t end) {
    Scope scope{end, WithNames(st_, with)};
    // Counts rather than flags, because nested WITH clauses may define the same name: leaving the
    // inner one takes it from 2 to 1 and the outer one still holds.
    for (const std::string& name : scope.names) ++cte_names_[name];
    scopes_.push_back(std::move(scope));
  }

  void EndScope() {
    for (const std::string& name : scopes_.back().names) --cte_names_[name];
    scopes_.pop_back();
  }

  static Reference Refused(Rule rule, std::string detail, std::string token) {
    return {nullptr, 0, Refuse(rule, std::move(detail), std::move(token))};
  }

  const Statement& st_;
  const Policy& policy_;
  absl::flat_hash_map<std::string, const Object*> index_;
  std::vector<Scope> scopes_;                        // innermost last
  absl::flat_hash_map<std::string, int> cte_names_;  // names in scope, with their count
};

}  // namespace

// Steps over column lists and bodies by their partner index, so what they contain does not matter.
// In "WITH a(x) AS (SELECT 1), b AS (SELECT 2)" it jumps from the "(" at 2 to AS at 5, then from
// the "(" at 6 to the comma at 10, and reads b at 11. It stops at the first token that does not
// fit and returns the names gathered until then.
std::vector<std::string> WithNames(const Statement& st, size_t with) {
  std::vector<std::string> names;
  size_t idx = with + 1;
  if (st.WordAt(idx, "RECURSIVE")) ++idx;
  while (const LexToken* name = st.At(idx)) {
    if (!IsName(*name)) break;
    names.push_back(Ident(st.engine, *name));
    ++idx;
    if (st.PunctAt(idx, '(')) idx = st.partner[idx] + 1;
    if (!st.WordAt(idx, "AS")) break;
    ++idx;
    while (st.WordAt(idx, "NOT") || st.WordAt(idx, "MATERIALIZED")) ++idx;
    if (!st.PunctAt(idx, '(')) break;
    idx = st.partner[idx] + 1;
    if (!st.PunctAt(idx, ',')) break;
    ++idx;
  }
  return names;
}

std::variant<std::vector<Object>, Refusal> CheckObjects(const Statement& st, const Policy& policy) {
  return ObjectWalk(st, policy).Run();
}

}  // namespace ks::live::guard::internal
