// The deny list measured against the functions of the linked DuckDB: a new
// engine version that brings a function reaching outside the loaded data (or
// changing the session's state) fails here until the function is reviewed.
#include <gtest/gtest.h>
#include <re2/re2.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "files/ask/gate_internal.h"
#include "files/duck/duck.h"

namespace ks::files::ask {
namespace {

// Functions whose result may change between calls but that read nothing
// outside the query and change nothing: clocks, random values, and names and
// numbers of the running session.
const std::set<std::string, std::less<>> kReviewedVolatile = {
    "current_connection_id",
    "current_database",
    "current_date",
    "current_query",
    "current_query_id",
    "current_schema",
    "current_schemas",
    "current_transaction_id",
    "gen_random_uuid",
    "get_current_time",
    "get_current_timestamp",
    "in_search_path",
    "now",
    "random",
    "stats",
    "today",
    "transaction_timestamp",
    "txid_current",
    "uuid",
    "uuidv4",
    "uuidv7",
};

struct Row {
  std::string name;
  std::string type;
  std::string stability;
  std::string macro_definition;
  std::string alias_of;
};

// Every scalar, aggregate and macro function of a fresh in-memory instance.
std::vector<Row> EngineFunctions() {
  duck::Database db("");
  duck::Connection conn(db);
  duck::Result owned;
  duck::Query(conn.get(),
              "SELECT DISTINCT function_name, function_type, coalesce(stability, ''), "
              "coalesce(macro_definition, ''), coalesce(alias_of, '') FROM duckdb_functions() "
              "WHERE function_type IN ('scalar', 'aggregate', 'macro') ORDER BY ALL",
              owned);
  duckdb_result& result = *owned.get();
  std::vector<Row> rows;
  const auto text = [&](idx_t col, idx_t row) {
    char* v = duckdb_value_varchar(&result, col, row);
    std::string out = v != nullptr ? v : "";
    duckdb_free(v);
    return out;
  };
  for (idx_t row = 0; row < duckdb_row_count(&result); ++row) {
    rows.push_back({text(0, row), text(1, row), text(2, row), text(3, row), text(4, row)});
  }
  return rows;
}

TEST(EngineFunctions, EveryVolatileFunctionIsDeniedOrReviewed) {
  const std::vector<Row> rows = EngineFunctions();
  ASSERT_FALSE(rows.empty());
  for (const Row& row : rows) {
    if (row.stability.empty() || row.stability == "CONSISTENT") continue;
    EXPECT_TRUE(DeniedFunction(row.name) || kReviewedVolatile.count(row.name) > 0)
        << row.type << " " << row.name << " is " << row.stability
        << ": deny it or review it as harmless";
  }
}

// A built-in macro expands to its body after the gate has looked: a macro
// that calls a denied function must be denied by its own name.
TEST(EngineFunctions, MacrosThatCallDeniedFunctionsAreDenied) {
  const std::vector<Row> rows = EngineFunctions();
  ASSERT_FALSE(rows.empty());
  const RE2 call(R"(([A-Za-z_][A-Za-z0-9_]*)\s*\()");
  for (const Row& row : rows) {
    if (row.type != "macro") continue;
    re2::StringPiece body(row.macro_definition);
    std::string callee;
    while (RE2::FindAndConsume(&body, call, &callee)) {
      if (DeniedFunction(callee)) {
        EXPECT_TRUE(DeniedFunction(row.name)) << "macro " << row.name << " calls " << callee;
      }
    }
  }
}

// Another name for a denied function reaches the same place.
TEST(EngineFunctions, AliasesOfDeniedFunctionsAreDenied) {
  const std::vector<Row> rows = EngineFunctions();
  ASSERT_FALSE(rows.empty());
  for (const Row& row : rows) {
    if (!row.alias_of.empty() && DeniedFunction(row.alias_of)) {
      EXPECT_TRUE(DeniedFunction(row.name)) << row.name << " is another name for " << row.alias_of;
    }
  }
}

}  // namespace
}  // namespace ks::files::ask
