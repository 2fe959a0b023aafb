// Feeds arbitrary bytes through every stage of the read-only gate and checks
// the invariants that hold for any input.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "files/ask/gate.h"
#include "files/ask/gate_internal.h"
#include "files/ask/lexer.h"
#include "files/ask/plan_check.h"
#include "files/ask/pycompat.h"
#include "files/duck/duck.h"

namespace {

constexpr size_t kMaxInput = 4096;  // the parser's cost grows fast with size

void Check(bool ok) {
  if (!ok) std::abort();
}

// A files database with the two allowed datasets beside a dataset, a table
// and a view the gate must keep the query from, and a CSV file name.
duckdb_connection FilesConnection() {
  static ks::files::duck::Database db("");
  static ks::files::duck::Connection conn(db);
  static const bool kLoaded = [] {
    ks::files::duck::Exec(
        conn.get(),
        "CREATE TABLE ds_1_sales(region VARCHAR, amount INTEGER, customer_id INTEGER);"
        "INSERT INTO ds_1_sales VALUES ('north', 1, 1);"
        "CREATE TABLE ds_2_customers(customer_id INTEGER, segment VARCHAR);"
        "CREATE TABLE ds_3_other(secret VARCHAR); CREATE TABLE staff(salary INTEGER);"
        "CREATE VIEW v AS SELECT * FROM staff; SET enable_external_access = false;");
    return true;
  }();
  (void)kLoaded;
  return conn.get();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ks::files::ask;
  if (size > kMaxInput) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);

  // The lexer covers every byte with non-empty tokens, in order.
  std::string joined;
  for (const SqlTok& tok : SqlTokenize(text)) {
    Check(!tok.v.empty());
    joined.append(tok.v);
  }
  Check(joined == text);
  for (const SqlStatement& st : SqlparseParse(text)) Check(!st.tokens.empty());

  PyUpper(text);
  PySplitlines(text);
  PyReprText(text);
  PyInt(text);
  DuckTokenize(text);
  CheckTokensStrict(text);
  CteNames(text);

  const Verdict v = ValidateSelectOnlyTables(text, {"ds_1_sales", "ds_2_customers"});
  if (v.ok()) {
    // Whatever passes is one SELECT or WITH statement over allowed tables,
    // passes again as it is, and holds nothing DuckDB's parser would not read.
    const std::string first = PyUpper(v.cleaned.substr(0, 6));
    Check(first.rfind("SELECT", 0) == 0 || first.rfind("WITH", 0) == 0);
    Check(v.cleaned.find('\0') == std::string::npos);
    const TablesResult tables = ReferencedTables(v.cleaned);
    Check(!tables.refusal.has_value());
    for (const std::string& table : tables.tables) {
      const std::string folded = FoldName(table);
      Check(folded == "ds_1_sales" || folded == "ds_2_customers");
    }
    Check(ValidateSelectOnly(v.cleaned).ok());
    // The gate and the bound plan agree: nothing the gate lets through reads
    // a table or function outside the allowed datasets.
    if (auto wall =
            CheckPlanReads(FilesConnection(), v.cleaned, {"ds_1_sales", "ds_2_customers"})) {
      Check(!wall->Msg().starts_with("Query reads"));
      DropPivotTypes(FilesConnection());
    }
  } else {
    Check(v.cleaned.empty());
    Check(!v.refusal->Msg().empty());
  }
  return 0;
}
