/*
 * Takes a query through the bounds, the text stage and the parse-tree stage in that order, and the
 * first refusal ends the run. The tree stage reads the cleaned text that the text stage produced,
 * so the text judged there is the text handed back to run. The table readers turn one DuckDB
 * serialisation into a list of names, leaving out common table expressions. The entry points wrap
 * the tree work in OnParserStack, since it recurses.
 */
#include "files/ask/gate.h"

#include <absl/strings/str_format.h>

#include <set>
#include <string>
#include <vector>

#include "files/ask/gate_internal.h"
#include "files/ask/pycompat.h"

namespace ks::files::ask {
namespace {

UnsafeQueryError CouldNotCheck(std::string_view reason) {
  return UnsafeQueryError(absl::StrFormat("The query could not be checked: %s", reason));
}

// The bounds, then the text stage.
Verdict BoundedTextStage(std::string_view query) {
  if (Refusal r = CheckBounds(query)) {
    Verdict v;
    v.refusal = std::move(r);
    return v;
  }
  return ValidatePython(query);
}

// Runs `fn` on a parser thread when the parser is open: the tree walks
// recurse as deep as DuckDB's tree, deeper than a small stack allows.
template <class Fn>
auto OnParserStack(Fn fn) -> decltype(fn()) {
  const ParserState& parser = Parser();
  // Without a parser there is no thread to borrow, so `fn` runs on the caller's own stack.
  if (parser.parser == nullptr) return fn();
  // The optional spares the result type a default constructor. OnParserThread rethrows what `fn`
  // throws, so the dereference below is reached only with a value in place.
  std::optional<decltype(fn())> out;
  parser.parser->OnParserThread([&] { out.emplace(fn()); });
  return std::move(*out);
}

}  // namespace

std::string FoldName(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    // Bytes from 0x80 up fail this test whether char is signed or not, so "ÉTAT" becomes "État"
    // with its first letter untouched.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

Verdict ValidateSelectOnly(std::string_view query) {
  Verdict v = BoundedTextStage(query);
  if (!v.ok()) return v;
  if (auto r = OnParserStack([&] { return ValidateDuckDB(v.cleaned, Parser()); })) {
    v.refusal = std::move(r);
    // The text stage had already filled this in; emptying it keeps a refused verdict from carrying
    // text to run.
    v.cleaned.clear();
  }
  return v;
}

Verdict ValidateSelectOnlyTables(std::string_view query, const std::vector<std::string>& allowed) {
  Verdict v = BoundedTextStage(query);
  if (!v.ok()) return v;
  // The tree stage and the tables read both work on one serialisation.
  TablesResult tables = OnParserStack([&] {
    const Serialized serialized = SerializeSql(v.cleaned, Parser());
    // Names are collected only once the tree has passed. The refusal travels inside TablesResult
    // because the lambda has one return type for both outcomes.
    if (Refusal r = ValidateDuckDB(v.cleaned, serialized)) return TablesResult{{}, std::move(r)};
    return ReferencedTablesOf(v.cleaned, serialized);
  });
  std::set<std::string, std::less<>> allowed_lower;
  for (const std::string& name : allowed) allowed_lower.insert(FoldName(name));
  if (tables.refusal) {
    v.refusal = std::move(tables.refusal);
  } else {
    // Stops at the first table outside the list and names it as the query spelled it. An empty
    // `allowed` therefore refuses every query that reads a table.
    for (const std::string& table : tables.tables) {
      if (allowed_lower.count(FoldName(table)) == 0) {
        v.refusal.emplace(
            absl::StrFormat("Query reads '%s', which is not part of this data source.", table));
        break;
      }
    }
  }
  if (!v.ok()) v.cleaned.clear();
  return v;
}

TablesResult ReferencedTables(std::string_view cleaned) {
  if (Refusal r = CheckBounds(cleaned)) return {{}, std::move(r)};
  return OnParserStack([&] { return ReferencedTablesWith(cleaned, Parser()); });
}

// Walks the tree depth first, handing each level the expression names it can see. In WITH t AS
// (SELECT * FROM ds_1_a) SELECT * FROM t, the body is visited before t is in scope and gives
// ds_1_a; the later base table t is found in `inner` and left out.
void CollectTables(const nlohmann::json& node, const CteSet& scope,
                   const std::function<void(const std::string&)>& take) {
  if (node.is_array()) {
    for (const nlohmann::json& element : node) CollectTables(element, scope, take);
    return;
  }
  if (!node.is_object()) return;
  // The visit never stops the walk, so a scope always comes back.
  const CteSet inner =
      *ScopeAfterCtes(node, scope, [&](const nlohmann::json& body, const CteSet& visible) {
        CollectTables(body, visible, take);
        return false;
      });
  if (Str(node, "type") == "BASE_TABLE") {
    const std::string table(Str(node, "table_name"));
    if (inner.count(FoldName(table)) == 0) take(table);
  }
  for (auto it = node.begin(); it != node.end(); ++it) {
    // ScopeAfterCtes has already visited these bodies, each with its own narrower scope. Walking
    // them again with `inner` would let them see names that they cannot.
    if (it.key() != "cte_map") CollectTables(it.value(), inner, take);
  }
}

TablesResult ReferencedTablesWith(std::string_view cleaned, const ParserState& parser) {
  return ReferencedTablesOf(cleaned, SerializeSql(cleaned, parser));
}

TablesResult ReferencedTablesOf(std::string_view cleaned, const Serialized& serialized) {
  TablesResult out;
  if (cleaned.find('\0') != std::string_view::npos) {
    out.refusal.emplace(kMsgSingleSelect);  // DuckDB would not see past it
    return out;
  }
  if (serialized.failure) {
    out.refusal = CouldNotCheck(*serialized.failure);
    return out;
  }
  const nlohmann::json& result = serialized.result;
  if (result.is_discarded() || !result.is_object()) {
    out.refusal.emplace(kMsgSingleSelect);
    return out;
  }
  std::set<std::string, std::less<>> seen;
  auto take = [&](const std::string& name) {
    // Compares folded names but keeps the first spelling: DS_1_A followed by ds_1_a lists only
    // DS_1_A.
    if (seen.insert(FoldName(name)).second) out.tables.push_back(name);
  };
  const auto error = result.find("error");
  // The type is tested first because get<bool>() throws on a value that is not a boolean.
  if (error != result.end() && error->is_boolean() && error->get<bool>()) {
    // DuckDB serialises no PIVOT statement; the gate judged those from their
    // tokens, and their tables are read from the same tokens here.
    const DuckTokens toks = DuckTokenize(cleaned);
    if (Str(result, "error_type") != "parser" && !toks.error &&
        HasWordToken(toks.toks, {"pivot", "unpivot"})) {
      out.refusal = CheckTokensStrict(cleaned, take);
      // `take` may have received names before the check refused, so the partial list is dropped.
      if (out.refusal) out.tables.clear();
      return out;
    }
    out.refusal = CouldNotRead(Str(result, "error_message"));
    return out;
  }
  const auto statements = result.find("statements");
  // A missing or empty list is refused here too, so the index below always has an element.
  if (statements == result.end() || !statements->is_array() || statements->size() != 1) {
    out.refusal.emplace(kMsgMultiple);
    return out;
  }
  CollectTables((*statements)[0], CteSet{}, take);
  return out;
}

}  // namespace ks::files::ask
