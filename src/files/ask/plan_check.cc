#include "files/ask/plan_check.h"

#include <absl/strings/str_format.h>

#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string>

#include "files/ask/gate_internal.h"
#include "files/ask/pycompat.h"
#include "files/duck/duck.h"

namespace ks::files::ask {
namespace {

using NameSet = std::set<std::string, std::less<>>;

constexpr char kExplainPrefix[] = "EXPLAIN (FORMAT JSON) ";

// Plan leaves that read no stored data: constants, VALUES lists, common
// table expressions and correlated-subquery inputs the plan makes itself.
const NameSet& HarmlessLeaves() {
  static const NameSet kNames = {"DUMMY_SCAN",      "EMPTY_RESULT",      "EXPRESSION_GET",
                                 "CTE_SCAN",        "DELIM_GET",         "CHUNK_GET",
                                 "COLUMN_DATA_GET", "RECURSIVE_CTE_SCAN"};
  return kNames;
}

// Table functions that only generate values from their arguments.
const NameSet& HarmlessFunctions() {
  static const NameSet kNames = {"RANGE", "GENERATE_SERIES", "UNNEST"};
  return kNames;
}

// Plan operators that change data, files, settings or the catalog.
bool IsWriteOperator(std::string_view name) {
  static constexpr std::string_view kPrefixes[] = {
      "INSERT",     "BATCH_INSERT", "DELETE",      "UPDATE",  "MERGE",  "CREATE", "COPY",
      "BATCH_COPY", "ALTER",        "DROP",        "ATTACH",  "DETACH", "PRAGMA", "VACUUM",
      "EXPORT",     "LOAD",         "TRANSACTION", "PREPARE", "EXECUTE"};
  if (name == "SET" || name == "RESET") return true;
  for (std::string_view prefix : kPrefixes) {
    if (name.starts_with(prefix)) return true;
  }
  return false;
}

std::string ResultError(duckdb_result* result) {
  const char* e = duckdb_result_error(result);
  return e != nullptr ? e : "unknown DuckDB error";
}

// Drops the PIVOT enum types when it goes, if any were made.
class PivotTypesCleanup {
 public:
  explicit PivotTypesCleanup(duckdb_connection conn) : conn_(conn) {}
  ~PivotTypesCleanup() {
    if (!made_) return;
    try {
      DropPivotTypes(conn_);
    } catch (const std::exception&) {
      // Left in the temporary catalog; the next check or run drops them.
    }
  }
  PivotTypesCleanup(const PivotTypesCleanup&) = delete;
  PivotTypesCleanup& operator=(const PivotTypesCleanup&) = delete;
  void Made() { made_ = true; }

 private:
  duckdb_connection conn_;
  bool made_ = false;
};

struct PlanWalk {
  const NameSet& allowed;  // folded

  Refusal Node(const nlohmann::json& node) const {
    if (!node.is_object()) return UnsafeQueryError(kMsgSingleSelect);
    std::string name(Str(node, "name"));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (IsWriteOperator(name)) return UnsafeQueryError(kMsgSingleSelect);
    const auto info = node.find("extra_info");
    const auto children = node.find("children");
    const bool leaf = children == node.end() || !children->is_array() || children->empty();
    if (info != node.end() && info->is_object() && info->contains("Table")) {
      const std::string table(Str(*info, "Table"));
      if (allowed.count(FoldName(table)) == 0) {
        return UnsafeQueryError(
            absl::StrFormat("Query reads '%s', which is not part of this data source.", table));
      }
    } else if (DeniedFunction(name) || (leaf && HarmlessLeaves().count(name) == 0 &&
                                        HarmlessFunctions().count(name) == 0)) {
      return UnsafeQueryError(absl::StrFormat(
          "Query reads from '%s', which is not an ingested dataset. Queries may only read "
          "tables created by ingesting your data.",
          LowerText(name)));
    }
    if (!leaf) {
      for (const nlohmann::json& child : *children) {
        if (Refusal r = Node(child)) return r;
      }
    }
    return std::nullopt;
  }
};

std::string PrepareError(const duck::PreparedStatement& prepared) {
  const char* e = prepared.get() != nullptr ? duckdb_prepare_error(prepared.get()) : nullptr;
  return e != nullptr ? e : "the query cannot be bound";
}

// DuckDB's message for a single statement that does not bind, pointing into
// the query as written rather than into the EXPLAIN around it. Preparing
// binds and runs nothing.
std::string BindError(duckdb_connection conn, std::string_view sql) {
  duck::PreparedStatement prepared;
  if (duckdb_prepare(conn, std::string(sql).c_str(), prepared.out()) != DuckDBSuccess) {
    return PrepareError(prepared);
  }
  return "the query cannot be planned";
}

// The unoptimised logical plan among the rows of an EXPLAIN result.
std::optional<std::string> LogicalPlanText(duckdb_result* result) {
  for (;;) {
    duck::Chunk chunk(duckdb_fetch_chunk(*result));
    if (chunk.get() == nullptr) return std::nullopt;
    const idx_t rows = duckdb_data_chunk_get_size(chunk.get());
    if (rows == 0) return std::nullopt;
    for (idx_t row = 0; row < rows; ++row) {
      if (duck::ChunkText(chunk.get(), 0, row) == "logical_plan") {
        return duck::ChunkText(chunk.get(), 1, row);
      }
    }
  }
}

// What binding gave: the plan before optimisation, or a refusal, or neither
// when EXPLAIN printed no such plan (explain_output is not "all").
struct Bound {
  std::optional<std::string> plan;
  Refusal refusal;
};

Bound BindPlan(duckdb_connection conn, std::string_view sql) {
  const std::string text = kExplainPrefix + std::string(sql);
  duck::ExtractedStatements extracted;
  const idx_t count = duckdb_extract_statements(conn, text.c_str(), extracted.out());
  if (count == 0) {
    const char* e = duckdb_extract_statements_error(extracted.get());
    return {std::nullopt, CouldNotRead(e != nullptr ? e : "no statement")};
  }
  // The text opens with EXPLAIN, so every statement DuckDB puts before it is
  // one that a PIVOT needs (the enum of its values); any other shape is more
  // than one statement.
  std::vector<std::unique_ptr<duck::PreparedStatement>> before;
  for (idx_t idx = 0; idx + 1 < count; ++idx) {
    auto prepared = std::make_unique<duck::PreparedStatement>();
    if (duckdb_prepare_extracted_statement(conn, extracted.get(), idx, prepared->out()) !=
            DuckDBSuccess ||
        duckdb_prepared_statement_type(prepared->get()) != DUCKDB_STATEMENT_TYPE_CREATE) {
      return {std::nullopt, UnsafeQueryError(kMsgMultiple)};
    }
    before.push_back(std::move(prepared));
  }
  PivotTypesCleanup cleanup(conn);
  for (const auto& prepared : before) {
    cleanup.Made();
    duck::Result made;
    if (duckdb_execute_prepared(prepared->get(), made.get()) != DuckDBSuccess) {
      return {std::nullopt, CouldNotRead(ResultError(made.get()))};
    }
  }
  duck::PreparedStatement explain;
  if (duckdb_prepare_extracted_statement(conn, extracted.get(), count - 1, explain.out()) !=
      DuckDBSuccess) {
    return {std::nullopt, CouldNotRead(count == 1 ? BindError(conn, sql) : PrepareError(explain))};
  }
  if (duckdb_prepared_statement_type(explain.get()) != DUCKDB_STATEMENT_TYPE_EXPLAIN) {
    return {std::nullopt, UnsafeQueryError(kMsgMultiple)};
  }
  duck::Result result;
  if (duckdb_execute_prepared(explain.get(), result.get()) != DuckDBSuccess) {
    return {std::nullopt,
            CouldNotRead(count == 1 ? BindError(conn, sql) : ResultError(result.get()))};
  }
  return {LogicalPlanText(result.get()), std::nullopt};
}

}  // namespace

std::optional<UnsafeQueryError> CheckPlanReads(duckdb_connection conn, std::string_view sql,
                                               const std::vector<std::string>& allowed) {
  if (Refusal r = CheckBounds(sql)) return r;
  // DuckDB reads a C string: text after a NUL byte would go unchecked.
  if (sql.find('\0') != std::string_view::npos) return UnsafeQueryError(kMsgSingleSelect);
  NameSet allowed_folded;
  for (const std::string& name : allowed) allowed_folded.insert(FoldName(name));

  try {
    Bound bound = BindPlan(conn, sql);
    if (!bound.plan && !bound.refusal) {
      // EXPLAIN prints the plan before optimisation only in this mode; the
      // connection keeps it, so this happens once.
      duck::Exec(conn, "SET explain_output = 'all'");
      bound = BindPlan(conn, sql);
    }
    if (bound.refusal) return bound.refusal;
    if (!bound.plan) return UnsafeQueryError(kMsgSingleSelect);
    const nlohmann::json plan = nlohmann::json::parse(*bound.plan, nullptr, false);
    if (!plan.is_array()) return UnsafeQueryError(kMsgSingleSelect);
    const PlanWalk walk{allowed_folded};
    for (const nlohmann::json& root : plan) {
      if (Refusal r = walk.Node(root)) return r;
    }
    return std::nullopt;
  } catch (const std::exception& e) {  // a query that cannot be checked is refused, never run
    return UnsafeQueryError(absl::StrFormat("The query could not be checked: %s", e.what()));
  }
}

void DropPivotTypes(duckdb_connection conn) {
  duck::Result listed;
  duck::Query(conn,
              "SELECT type_name FROM duckdb_types() WHERE database_name = 'temp' AND "
              "starts_with(type_name, '__pivot_enum_')",
              listed);
  std::vector<std::string> names;
  for (;;) {
    duck::Chunk chunk(duckdb_fetch_chunk(*listed.get()));
    if (chunk.get() == nullptr || duckdb_data_chunk_get_size(chunk.get()) == 0) break;
    for (idx_t row = 0; row < duckdb_data_chunk_get_size(chunk.get()); ++row) {
      names.push_back(duck::ChunkText(chunk.get(), 0, row));
    }
  }
  for (const std::string& name : names) {
    std::string quoted = "\"";
    for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    duck::Exec(conn, "DROP TYPE IF EXISTS temp.main." + quoted + "\"");
  }
}

}  // namespace ks::files::ask
