// File: files/ask/gate_internal.h
//
// The stages of the read-only gate, exposed to the gate's own files and tests.
// Not for use outside files/ask: callers use gate.h.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "files/ask/gate.h"

namespace ks::files::ask {

using Refusal = std::optional<UnsafeQueryError>;
using CteSet = std::set<std::string, std::less<>>;

// Refusal texts shared by several stages.
inline constexpr char kMsgNoStatement[] = "No SQL statement was found in the model's response.";
inline constexpr char kMsgMultiple[] =
    "Multiple SQL statements were generated; only a single SELECT is allowed.";
inline constexpr char kMsgSingleSelect[] = "Only a single read-only SELECT statement is allowed.";
inline constexpr char kMsgDescribe[] =
    "Queries may only read the rows of ingested datasets, not describe or summarise tables.";

// "Query references '%s', which is not an ingested dataset. ..."
UnsafeQueryError NotDataset(std::string_view name);
// "Query uses '%s', which reads outside your data. ..."
UnsafeQueryError ReadsOutside(std::string_view function);
// "The query could not be read: %s"
UnsafeQueryError CouldNotRead(std::string_view duckdb_message);

// Dataset tables: "ds_", digits, "_", letters, digits and "_".
bool IsDatasetName(std::string_view name);

// A table or expression name folded the way DuckDB matches names: ASCII
// letters lower-cased, every other byte kept. A wider (Unicode) folding would
// let a common table expression named with, say, a Kelvin sign seem to cover
// a file path that DuckDB then reads.
std::string FoldName(std::string_view name);

// The size, UTF-8 and structure bounds of gate.h, in time linear in the
// text. Runs before any other stage.
Refusal CheckBounds(std::string_view query);

// --- Text stage -------------------------------------------------------------
Verdict ValidatePython(std::string_view query);
Refusal RejectClauseSwallowingComment(std::string_view cleaned);
// Lower-case names of common table expressions written after WITH or a comma.
CteSet CteNames(std::string_view text);
// Names that follow FROM, JOIN, PIVOT and UNPIVOT outside calls, in order.
std::vector<std::string> TableTargets(std::string_view text);
Refusal ValidateTableTargets(std::string_view cleaned);

// --- DuckDB parser instance -------------------------------------------------
// An in-memory DuckDB database used only to serialise statements with
// json_serialize_sql: no extension is installed or loaded automatically and
// external access is off. At most 4 parses run at once; further callers wait.
// A parse runs on the caller's thread when at least 4 MiB of its stack
// remain, otherwise on one of the parser's threads (16 MiB stacks).
class DuckParser {
 public:
  // Opens the instance; throws ks::Internal with DuckDB's reason.
  static std::unique_ptr<DuckParser> Open();
  ~DuckParser();
  DuckParser(const DuckParser&) = delete;
  DuckParser& operator=(const DuckParser&) = delete;

  // The JSON text of json_serialize_sql(sql); throws ks::Internal when
  // the statement cannot be run or its value read.
  std::string Serialize(std::string_view sql);

  // Runs `fn` where as much stack remains as a parse needs (on this thread
  // or a parser thread), so that walks as deep as DuckDB's trees fit, and
  // rethrows what it throws. Serialize inside `fn` runs on that same thread.
  void OnParserThread(const std::function<void()>& fn);

 private:
  struct Impl;
  explicit DuckParser(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The process-wide instance: opened once on first use, never reopened. A
// failed open is remembered in `error` and `parser` is null.
struct ParserState {
  DuckParser* parser = nullptr;
  std::string error;
};
const ParserState& Parser();

// What the parser made of one statement: `failure` holds why there is no
// result (the parser's open error, or the serialising query's failure);
// otherwise `result` is the decoded serialisation, discarded when the text did
// not decode.
struct Serialized {
  std::optional<std::string> failure;
  nlohmann::json result;
};
Serialized SerializeSql(std::string_view cleaned, const ParserState& parser);
// `json` with every non-finite number DuckDB writes outside strings
// (Infinity, -Infinity, NaN) replaced by null, so that it decodes.
std::string NullNonFinite(std::string_view json);

// --- Parse-tree stage -------------------------------------------------------
Refusal ValidateDuckDB(std::string_view cleaned, const Serialized& serialized);
Refusal ValidateDuckDB(std::string_view cleaned, const ParserState& parser);
Refusal CheckTree(const nlohmann::json& node, const CteSet& scope);

// A recursive common table expression as DuckDB binds it: its first (anchor)
// term and everything around it cannot read the expression itself; only the
// recursive term can. `rest` is the entry value without the recursive term;
// `recursive_scope_extra` holds the names the recursive term sees besides the
// enclosing scope (the expression itself and the node's own expressions).
struct RecursiveCteParts {
  nlohmann::json rest;
  nlohmann::json recursive_term;
  CteSet recursive_scope_extra;
};
// The parts of a CTE entry value whose query is a recursive node; nullopt for
// any other value. `self` is the expression's name, folded.
std::optional<RecursiveCteParts> SplitRecursiveCte(const nlohmann::json& value,
                                                   const std::string& self);
bool DeniedFunction(std::string_view name);

// The text member `key` of a JSON object, or empty when absent or not text.
std::string_view Str(const nlohmann::json& obj, std::string_view key);

// Visits the body of every common table expression `node` defines (its
// "cte_map"), each with the names it can see as DuckDB binds it: the ones
// defined before it, and for a recursive one only its recursive term sees
// itself. Returns the scope for the rest of the node, or nullopt as soon as a
// visit returns true (stop).
std::optional<CteSet> ScopeAfterCtes(
    const nlohmann::json& node, const CteSet& scope,
    const std::function<bool(const nlohmann::json& body, const CteSet& visible)>& visit);

// --- Strict token check -----------------------------------------------------
enum class DuckKind { kIdent, kQident, kString, kNumber, kParam, kOp };
struct DuckTok {
  DuckKind kind;
  std::string v;  // a qident's name unquoted and unescaped
};
struct DuckTokens {
  std::vector<DuckTok> toks;         // on an error, the tokens before it
  std::optional<std::string> error;  // the lexError text
};
DuckTokens DuckTokenize(std::string_view text);
// Name of the quoted identifier whose opening quote ends before `pos`, and the
// position after its closing quote; nullopt when it is not closed.
std::optional<std::pair<std::string, size_t>> ScanQuoted(std::string_view text, size_t pos);
bool HasWordToken(const std::vector<DuckTok>& toks, std::initializer_list<std::string_view> words);
// `on_table`, when given, receives every table name the check admits that is
// not a common table expression.
Refusal CheckTokensStrict(std::string_view cleaned,
                          const std::function<void(const std::string&)>& on_table = {});

// --- Tables read ------------------------------------------------------------
void CollectTables(const nlohmann::json& node, const CteSet& scope,
                   const std::function<void(const std::string&)>& take);
TablesResult ReferencedTablesOf(std::string_view cleaned, const Serialized& serialized);
TablesResult ReferencedTablesWith(std::string_view cleaned, const ParserState& parser);

}  // namespace ks::files::ask
