/*
 * Checks that CheckPlanReads judges a query by the tables and functions it really reads, and that
 * it leaves the DuckDB connection as it was. The fixture loads a small database, runs the check
 * with one allowed table and flattens the outcome to a string, which is then compared with the
 * expected refusal. Further tests count the enum types that pivots create on the shared
 * connection. The last test feeds a file of queries through the check and uses DuckDB's own
 * verdict to decide which outcome is right.
 */
#include "files/ask/plan_check.h"

#include <absl/strings/str_format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "files/duck/duck.h"
#include "support/temp_dir.h"

namespace ks::files::ask {
namespace {

// Compared in full, so it has to match the refusal text character for character. Being constexpr
// lets absl::StrFormat check the format string at compile time.
constexpr char kReadsFromFmt[] =
    "Query reads from '%s', which is not an ingested dataset. Queries may only read tables "
    "created by ingesting your data.";

// Takes the name of the table that is finally read, not the one written in the query: a query on
// secret_view is refused for ds_2_secret.
std::string NotInSource(std::string_view table) {
  return absl::StrFormat("Query reads '%s', which is not part of this data source.", table);
}

// Takes the bare function name, without parentheses. Reading information_schema.tables is expected
// under duckdb_tables, the function behind that view.
std::string ReadsFrom(std::string_view function) {
  return absl::StrFormat(kReadsFromFmt, function);
}

// A files database as the engine holds it: two datasets, an ordinary table,
// views over both, and a CSV file beside it; external access turned off after
// loading, as on the query connection.
class PlanCheckTest : public ::testing::Test {
 protected:
  PlanCheckTest() : conn_(db_) {
    csv_ = (dir_ / "sales.csv").string();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before any query names it.
    std::ofstream(csv_) << "region,amount\nnorth,1\n";
    // Turning external access off comes last because DuckDB does not let it be turned on again
    // while the database is open. The CSV file exists on disk, so a refusal to read it cannot be
    // put down to a missing file.
    duck::Exec(conn_.get(),
               "CREATE TABLE ds_1_sales(region VARCHAR, amount INTEGER);"
               "INSERT INTO ds_1_sales VALUES ('north', 1), ('south', 2);"
               "CREATE TABLE ds_2_secret(code INTEGER);"
               "CREATE TABLE staff(salary INTEGER);"
               "INSERT INTO staff VALUES (100);"
               "CREATE VIEW sales_view AS SELECT * FROM ds_1_sales;"
               "CREATE VIEW secret_view AS SELECT * FROM ds_2_secret;"
               "SET enable_external_access = false;");
  }

  // The allowed name is spelled DS_1_Sales while the table is ds_1_sales, so the accepted queries
  // on it also prove that case is ignored. An accepted query gives the empty string, matching the
  // convention in PlanCase.
  std::string Check(const std::string& sql) {
    const auto refusal = CheckPlanReads(conn_.get(), sql, {"DS_1_Sales"});
    return refusal ? refusal->Msg() : "";
  }

  // DuckDB creates such an enum type when a PIVOT has no IN list and the column values must be
  // collected first. The count therefore shows whether a check or a run left something behind.
  int64_t PivotTypes() {
    return std::stoll(duck::QueryText(
        conn_.get(), "SELECT count(*) FROM duckdb_types() WHERE type_name LIKE '__pivot_enum_%'"));
  }

  // Members are destroyed in reverse order of declaration: the connection closes before its
  // database, and the directory goes last. The constructor also relies on db_ being built before
  // conn_.
  ks::testing::TempDir dir_;
  std::string csv_;
  duck::Database db_{""};
  duck::Connection conn_;
};

// The query is a std::string rather than a C string because one case carries a NUL byte and others
// are put together at run time.
struct PlanCase {
  std::string sql;
  std::string refusal;  // "" means accepted; a text ending in "*" is a prefix
};

void ExpectOutcome(const std::string& got, const PlanCase& c) {
  // The emptiness test must come first, since back() on an empty string is undefined. The prefix
  // form is for messages whose tail is not fixed here, such as an error text or a size.
  if (!c.refusal.empty() && c.refusal.back() == '*') {
    EXPECT_TRUE(got.starts_with(c.refusal.substr(0, c.refusal.size() - 1)))
        << c.sql << "\n got: " << got;
  } else {
    EXPECT_EQ(got, c.refusal) << c.sql;
  }
}

// The refused queries include reads that would return no rows or that an optimizer could remove,
// such as LIMIT 0 or WHERE false; they must still be refused. A PIVOT without an IN list passes
// even though DuckDB prepares it in several steps, yet a second statement written after it does
// not. The NUL case gives its length, 27, explicitly: otherwise the string would end at SELECT 1,
// which is harmless.
TEST_F(PlanCheckTest, AdmitsOnlyAllowedTablesAndHarmlessSources) {
  const PlanCase cases[] = {
      {"SELECT region, sum(amount) FROM ds_1_sales GROUP BY region", ""},
      {"SELECT * FROM sales_view", ""},  // a view is judged by what it reads
      {"SELECT * FROM ds_1_sales, range(3) r, unnest([1, 2]) u, (VALUES (1)) v(a)", ""},
      {"SELECT * FROM generate_series(1, 3)", ""},
      {"WITH RECURSIVE r AS (SELECT 1 AS n UNION ALL SELECT n + 1 FROM r WHERE n < 3) "
       "SELECT * FROM r",
       ""},
      {"WITH m AS MATERIALIZED (SELECT * FROM ds_1_sales) SELECT * FROM m, m AS m2", ""},
      {"SELECT * FROM ds_1_sales s WHERE amount = (SELECT max(amount) FROM ds_1_sales "
       "WHERE region = s.region)",
       ""},
      {"SELECT * FROM (PIVOT ds_1_sales ON region IN ('north', 'south') USING sum(amount))", ""},
      {"SELECT * FROM (PIVOT ds_1_sales ON region USING sum(amount))", ""},
      {"SELECT 1e999", ""},
      // What the text checks are there to stop, caught here on their own.
      {"SELECT * FROM ds_2_secret", NotInSource("ds_2_secret")},
      {"SELECT * FROM staff LIMIT 0", NotInSource("staff")},  // binding shows its columns
      {"SELECT * FROM ds_1_sales WHERE false AND amount IN (SELECT salary FROM staff)",
       NotInSource("staff")},
      {"SELECT (SELECT max(salary) FROM staff) FROM ds_1_sales", NotInSource("staff")},
      {"SELECT * FROM secret_view", NotInSource("ds_2_secret")},
      {"SELECT * FROM query_table('staff')", NotInSource("staff")},
      {"SELECT * FROM query('SELECT * FROM staff')", NotInSource("staff")},
      {"SELECT * FROM (PIVOT staff ON salary USING count(*))", NotInSource("staff")},
      {"SELECT * FROM (PIVOT staff ON salary IN (1, 2) USING count(*))", NotInSource("staff")},
      {"SELECT * FROM duckdb_tables()", ReadsFrom("duckdb_tables")},
      {"SELECT * FROM information_schema.tables", ReadsFrom("duckdb_tables")},
      {"SELECT * FROM duckdb_settings()", ReadsFrom("duckdb_settings")},
      {"SELECT * FROM ds_1_sales, '" + csv_ + "'", "The query could not be read: *"},
      {"SELECT * FROM read_csv('" + csv_ + "')", "The query could not be read: *"},
      {"SELECT * FROM missing_table", "The query could not be read: *"},
      {"INSERT INTO staff SELECT amount FROM ds_1_sales",
       "Only a single read-only SELECT statement is allowed."},
      {"CREATE TABLE copy AS SELECT * FROM ds_1_sales",
       "Only a single read-only SELECT statement is allowed."},
      {"SELECT 1; DROP TABLE staff",
       "Multiple SQL statements were generated; only a single SELECT is allowed."},
      {"SELECT * FROM (PIVOT ds_1_sales ON region USING sum(amount)); DROP TABLE staff",
       "Multiple SQL statements were generated; only a single SELECT is allowed."},
      {std::string("SELECT 1\0; DROP TABLE staff", 27),
       "Only a single read-only SELECT statement is allowed."},
      {"SELECT 1 -- " + std::string(70000, 'x'), "The query is *"},
  };
  for (const PlanCase& c : cases) ExpectOutcome(Check(c.sql), c);
  // Nothing above ran: the table is still there, unchanged.
  EXPECT_EQ(duck::QueryText(conn_.get(), "SELECT count(*) FROM staff"), "1");
}

TEST_F(PlanCheckTest, LeavesNoTraceOnTheConnection) {
  duck::Exec(conn_.get(), "SET explain_output = 'optimized_only'");  // hides the plan it needs
  // The queries cover an accepted pivot, a pivot next to a table that is not allowed, and two
  // pivots at once. Their verdicts are ignored here because cleaning up must not depend on the
  // outcome.
  for (const char* sql : {"SELECT * FROM (PIVOT ds_1_sales ON region USING sum(amount))",
                          "SELECT * FROM (PIVOT ds_1_sales ON region USING sum(amount)) p, staff",
                          "SELECT * FROM (PIVOT ds_1_sales ON region USING sum(amount)) p JOIN "
                          "(PIVOT ds_1_sales ON amount USING count(*)) q ON true"}) {
    Check(sql);
    EXPECT_EQ(PivotTypes(), 0) << sql;
  }
  // The setting made at the top is still in force, so this refusal shows that the check gets its
  // plan regardless of it.
  EXPECT_EQ(Check("SELECT * FROM staff LIMIT 0"), NotInSource("staff"));

  // Also inside a transaction the caller holds, which stays usable.
  duck::Exec(conn_.get(), "BEGIN TRANSACTION");
  // DuckDB has no nested transactions, so the check must work within the open one and neither
  // commit it nor roll it back. The row count and the COMMIT below both need it intact.
  EXPECT_EQ(Check("SELECT * FROM (PIVOT ds_1_sales ON region USING sum(amount))"), "");
  EXPECT_EQ(PivotTypes(), 0);
  EXPECT_EQ(duck::QueryText(conn_.get(), "SELECT count(*) FROM ds_1_sales"), "2");
  duck::Exec(conn_.get(), "COMMIT");
}

// Here the pivots are really run, not just checked, and each collects its own column values, so
// two types remain. The count of 2 also proves that PivotTypes can see them, which gives meaning
// to the zeros expected elsewhere.
TEST_F(PlanCheckTest, DropPivotTypesClearsWhatARunLeaves) {
  duck::Exec(conn_.get(), "SELECT * FROM (PIVOT ds_1_sales ON region USING sum(amount))");
  duck::Exec(conn_.get(), "PIVOT ds_1_sales ON amount USING count(*)");
  EXPECT_EQ(PivotTypes(), 2);
  DropPivotTypes(conn_.get());
  EXPECT_EQ(PivotTypes(), 0);
  DropPivotTypes(conn_.get());  // nothing left to drop is no error
}

}  // namespace
}  // namespace ks::files::ask

namespace ks::files::ask {
namespace {

// The plan check must never stand in the way of an ordinary question: every
// query of the accepted corpus passes it over datasets of the corpus's shape.
TEST(CheckPlanReads, AdmitsTheAcceptedCorpus) {
  duck::Database db("");
  duck::Connection conn(db);
  duck::Exec(conn.get(),
             "CREATE TABLE ds_1_sales(order_id INTEGER, order_date DATE, region VARCHAR, "
             "channel VARCHAR, sales_rep VARCHAR, customer_id INTEGER, product_id INTEGER, "
             "quantity INTEGER, amount DOUBLE, discount DOUBLE);"
             "INSERT INTO ds_1_sales VALUES (1, DATE '2024-02-01', 'north', 'web', 'ann', 1, 1, "
             "2, 10.5, 0.5);"
             "CREATE TABLE ds_2_customers(customer_id INTEGER, name VARCHAR, country VARCHAR, "
             "segment VARCHAR);"
             "CREATE TABLE ds_3_products(product_id INTEGER, product_name VARCHAR, "
             "category VARCHAR, unit_price DOUBLE);"
             "SET enable_external_access = false;");
  // The corpus is plain text in which a line of four dashes ends a query.
  std::ifstream in(std::string(KS_FIXTURES_DIR) + "/gate/accepted.sql");
  ASSERT_TRUE(in);
  const std::vector<std::string> allowed = {"ds_1_sales", "ds_2_customers", "ds_3_products"};
  std::string query;
  int checked = 0;
  const auto check = [&] {
    // A few corpus queries do not bind at all (SEMI JOIN hides its right
    // side): DuckDB refuses to run them itself, and the check says so.
    duck::Result ran;
    // Running the query first settles which outcome to expect, so unbindable queries need no
    // separate list.
    const bool runs = duckdb_query(conn.get(), query.c_str(), ran.get()) == DuckDBSuccess;
    const auto refusal = CheckPlanReads(conn.get(), query, allowed);
    if (runs) {
      // The streamed message is evaluated only when the expectation fails, that is, when a refusal
      // exists, so the dereference is valid.
      EXPECT_FALSE(refusal.has_value()) << query << "\n" << refusal->Msg();
    } else {
      // Has to be an ASSERT, because the next line dereferences the refusal.
      ASSERT_TRUE(refusal.has_value()) << query;
      EXPECT_TRUE(refusal->Msg().starts_with("The query could not be read: ")) << refusal->Msg();
    }
    ++checked;
    query.clear();
  };
  for (std::string line; std::getline(in, line);) {
    if (line == "----") {
      check();
    } else {
      // Lines are joined with newlines but get none at the end: SELECT 1 and FROM t become two
      // lines with a single break. Keeping the breaks matters because a line comment would
      // otherwise swallow the rest of the query.
      query += (query.empty() ? "" : "\n") + line;
    }
  }
  // The last query may lack a closing separator.
  if (!query.empty()) check();
  // Without this an empty corpus file would pass unnoticed.
  EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace ks::files::ask
