// Reading an Oracle catalogue on a scripted driver: the schema prefix and its bound values, the
// declared types, the tables with their kinds and estimates, and the keys.
#include "live/connectors/oracle_catalog.h"

#include <absl/strings/str_format.h>
#include <absl/time/clock.h>
#include <gtest/gtest.h>

#include <functional>

#include "base/errors.h"
#include "fake_driver.h"
#include "live/connectors/oracle.h"

namespace ks::live::connectors {
namespace {

using testing::Canned;
using testing::FakeDriver;
using testing::FakeState;

TEST(OracleType, WritesDeclaredTypesAsInDdl) {
  const struct {
    std::string data_type;
    // A precision or scale of -1 stands for a missing value, which differs from 0: NUMBER with -1
    // and 0 gives NUMBER(*,0), while -1 and -1 gives plain NUMBER.
    int64_t char_length, data_length, precision, scale;
    std::string char_used, want;
  } cases[] = {
      {"VARCHAR2", 20, 80, -1, -1, "C", "VARCHAR2(20 CHAR)"},
      {"VARCHAR2", 20, 20, -1, -1, "B", "VARCHAR2(20 BYTE)"},
      {"CHAR", 1, 1, -1, -1, "", "CHAR(1 BYTE)"},
      {"NVARCHAR2", 10, 20, -1, -1, "C", "NVARCHAR2(10)"},
      {"NCHAR", 2, 4, -1, -1, "C", "NCHAR(2)"},
      {"RAW", 0, 16, -1, -1, "", "RAW(16)"},
      {"NUMBER", 0, 22, -1, 0, "", "NUMBER(*,0)"},  // an INTEGER column
      {"NUMBER", 0, 22, 10, 2, "", "NUMBER(10,2)"},
      {"NUMBER", 0, 22, 10, 0, "", "NUMBER(10)"},
      {"NUMBER", 0, 22, 5, -2, "", "NUMBER(5)"},
      {"NUMBER", 0, 22, -1, -1, "", "NUMBER"},
      {"FLOAT", 0, 22, 126, -1, "", "FLOAT(126)"},
      {"FLOAT", 0, 22, -1, -1, "", "FLOAT"},
      {"TIMESTAMP(6)", 0, 11, -1, 6, "", "TIMESTAMP(6)"},
      {"DATE", 0, 7, -1, -1, "", "DATE"},
      {"CLOB", 0, 4000, -1, -1, "", "CLOB"},
  };
  for (const auto& c : cases) {
    // The length comes from a different argument by type: character types use char_length, RAW
    // uses data_length. VARCHAR2 and CHAR name their unit, with BYTE unless char_used is C; the
    // national types carry none. A scale of 0 or -2 is not written, and TIMESTAMP(6) passes
    // through because its name already holds the precision.
    EXPECT_EQ(
        OracleType(c.data_type, c.char_length, c.char_used, c.data_length, c.precision, c.scale),
        c.want)
        << c.data_type;
  }
}

TEST(OracleSchemaCte, NumbersOnePiecePerSchemaAndBindsTheNames) {
  // Only the placeholders enter the SQL text. The names are returned beside it in the same order,
  // so :1 belongs to APP and :2 to REF, and no schema name needs quoting.
  EXPECT_EQ(OracleSchemaCte({"APP", "REF"}),
            std::make_pair(std::string("WITH s AS (SELECT :1 AS owner FROM dual UNION ALL "
                                       "SELECT :2 AS owner FROM dual)\n"),
                           std::vector<std::string>{"APP", "REF"}));
  // One schema gives one piece with no UNION ALL. The newline at the end lets a query follow the
  // prefix directly.
  EXPECT_EQ(OracleSchemaCte({"HR"}).first, "WITH s AS (SELECT :1 AS owner FROM dual)\n");
}

// The dictionary rows of two schemas: a table, a materialized view, a view, a child table with
// a composite key and keys to a visible table in another schema and to one the login cannot see.
void Dictionary(FakeState& state) {
  // These wrappers fix the type each cell holds, text as std::string and numbers as int64_t, so
  // the tables below stay readable.
  const auto text = [](const char* s) { return DriverValue(std::string(s)); };
  const auto num = [](int64_t n) { return DriverValue(n); };
  // Rows run by owner and then name, and the catalogue is expected in this same order. A single
  // blank stands for no comment and -1 for no estimate. The materialized view arrives already
  // marked as a view.
  state.results["FROM all_tables t"] =
      Canned(5, {{text("APP"), text("LINES"), text("table"), text(" "), num(-1)},
                 {text("APP"), text("ORDERS"), text("table"), text(" Every order "), num(1200)},
                 {text("APP"), text("SALES_MV"), text("view"), text(" "), num(40)},
                 {text("REF"), text("COUNTRIES"), text("table"), text("ISO list"), num(250)},
                 {text("REF"), text("V_ACTIVE"), text("view"), text(" "), num(-1)}});
  // The cells after the type are char length, length unit, byte length, precision, scale,
  // nullable, comment and distinct estimate. LINES_OVERFLOW has no row among the tables above, so
  // its column has nowhere to go.
  state.results["FROM all_tab_columns c"] =
      Canned(12, {{text("APP"), text("LINES"), text("ORDER_ID"), text("NUMBER"), num(0), text(" "),
                   num(22), num(-1), num(0), text("N"), text(" "), num(-1)},
                  {text("APP"), text("LINES"), text("LINE_NO"), text("NUMBER"), num(0), text(" "),
                   num(22), num(10), num(0), text("N"), text(" "), num(-1)},
                  {text("APP"), text("LINES"), text("COUNTRY"), text("VARCHAR2"), num(2), text("C"),
                   num(8), num(-1), num(-1), text("Y"), text(" ISO code "), num(12)},
                  {text("APP"), text("LINES_OVERFLOW"), text("X"), text("NUMBER"), num(0),
                   text(" "), num(22), num(-1), num(-1), text("Y"), text(" "), num(-1)},
                  {text("APP"), text("ORDERS"), text("ID"), text("NUMBER"), num(0), text(" "),
                   num(22), num(12), num(0), text("N"), text(" "), num(1200)}});
  // One row stands for one column of a key, so a composite key spans rows with the same constraint
  // name, in key order. The last three cells name the referenced column and are blank for a
  // primary key or a target that cannot be seen. The GONE row belongs to a table that is not in
  // the list.
  state.results["FROM all_constraints c"] =
      Canned(8, {{text("APP"), text("LINES"), text("FK_COUNTRY"), text("R"), text("COUNTRY"),
                  text("REF"), text("COUNTRIES"), text("CODE")},
                 {text("APP"), text("LINES"), text("FK_HIDDEN"), text("R"), text("ORDER_ID"),
                  text(" "), text(" "), text(" ")},
                 {text("APP"), text("LINES"), text("FK_ORDER"), text("R"), text("ORDER_ID"),
                  text("APP"), text("ORDERS"), text("ID")},
                 {text("APP"), text("LINES"), text("FK_ORDER"), text("R"), text("LINE_NO"),
                  text("APP"), text("ORDERS"), text("LINE_REF")},
                 {text("APP"), text("LINES"), text("PK_LINES"), text("P"), text("ORDER_ID"),
                  text(" "), text(" "), text(" ")},
                 {text("APP"), text("LINES"), text("PK_LINES"), text("P"), text("LINE_NO"),
                  text(" "), text(" "), text(" ")},
                 {text("GONE"), text("T"), text("PK_T"), text("P"), text("ID"), text(" "),
                  text(" "), text(" ")}});
  // Packages and standalone routines share this one list of names.
  state.results["FROM all_objects o"] = Canned(1, {{text("ORDER_PKG")}, {text("TOTAL_OF")}});
}

class OracleCatalog : public ::testing::Test {
 protected:
  // An empty list is meaningful: the connector then asks the session for its current schema.
  std::unique_ptr<Connector> Open(std::vector<std::string> schemas) {
    Config cfg;
    cfg.engine = "oracle";
    cfg.host = "db1";
    cfg.database = "ORCLPDB";
    cfg.schemas = std::move(schemas);
    return OpenOracleOver(std::make_unique<FakeDriver>(state_), cfg);
  }
  // Open() hands this pointer to the driver, so a test that swaps in a new state has to do so
  // before it calls Open().
  std::shared_ptr<FakeState> state_ = std::make_shared<FakeState>();
};

TEST_F(OracleCatalog, ReadsTablesColumnsAndKeysOfTheChosenSchemas) {
  Dictionary(*state_);
  // Taken before the reading starts, so it is a lower bound for the catalogue's own time stamp.
  const absl::Time before = absl::Now();
  const Catalog catalog = Open({"APP", "REF"})->Introspect(Context());
  EXPECT_GE(catalog.fetched_at, before);

  std::vector<std::string> tables;
  for (const Table& t : catalog.tables) {
    // Flattens each table into one line, so a single comparison covers order, kind, estimate and
    // comment. The brackets make visible that the blanks around " Every order " were trimmed and
    // that a lone blank became empty.
    tables.push_back(
        absl::StrFormat("%s.%s %s %d [%s]", t.schema, t.name, t.kind, t.row_estimate, t.comment));
  }
  EXPECT_EQ(tables, (std::vector<std::string>{
                        "APP.LINES table -1 []", "APP.ORDERS table 1200 [Every order]",
                        "APP.SALES_MV view 40 []", "REF.COUNTRIES table 250 [ISO list]",
                        "REF.V_ACTIVE view -1 []"}));

  // LINES comes first in the scripted rows and carries the cases worth checking: a composite key,
  // a dropped foreign key and a column with a comment.
  const Table& lines = catalog.tables[0];
  ASSERT_EQ(lines.columns.size(), 3u);  // the overflow table's column is dropped
  EXPECT_EQ(lines.columns[0].data_type, "NUMBER(*,0)");
  EXPECT_FALSE(lines.columns[0].nullable);
  // The missing estimate stays -1 and does not turn into 0, which would claim a column without
  // values.
  EXPECT_EQ(lines.columns[0].distinct_estimate, -1);
  EXPECT_EQ(lines.columns[1].data_type, "NUMBER(10)");
  EXPECT_EQ(lines.columns[2].data_type, "VARCHAR2(2 CHAR)");
  EXPECT_TRUE(lines.columns[2].nullable);
  EXPECT_EQ(lines.columns[2].comment, "ISO code");
  EXPECT_EQ(lines.columns[2].distinct_estimate, 12);
  EXPECT_EQ(catalog.tables[1].columns[0].distinct_estimate, 1200);

  // Two constraint rows are merged into one key, and their order is kept.
  EXPECT_EQ(lines.primary_key, (std::vector<std::string>{"ORDER_ID", "LINE_NO"}));
  ASSERT_EQ(lines.foreign_keys.size(), 2u);  // the key to an invisible table is left out
  const ForeignKey& country = lines.foreign_keys[0];
  EXPECT_EQ(country.name, "FK_COUNTRY");
  EXPECT_EQ(country.ref_schema, "REF");
  EXPECT_EQ(country.ref_table, "COUNTRIES");
  EXPECT_EQ(country.columns, (std::vector<std::string>{"COUNTRY"}));
  EXPECT_EQ(country.ref_columns, (std::vector<std::string>{"CODE"}));
  // The two column lists pair up by position: ORDER_ID refers to ID and LINE_NO to LINE_REF.
  // Sorting one list alone would break the pairs.
  const ForeignKey& order = lines.foreign_keys[1];
  EXPECT_EQ(order.columns, (std::vector<std::string>{"ORDER_ID", "LINE_NO"}));
  EXPECT_EQ(order.ref_columns, (std::vector<std::string>{"ID", "LINE_REF"}));
  EXPECT_EQ(catalog.routines, (std::vector<std::string>{"ORDER_PKG", "TOTAL_OF"}));

  // Every dictionary statement is limited by the prefix and bound to the schemas as given.
  std::lock_guard<std::mutex> lock(state_->mu);
  // Five statements: the session settings, then tables, columns, constraints and objects. The
  // assertion also guards the indexing that follows.
  ASSERT_EQ(state_->statements.size(), 5u);
  EXPECT_EQ(state_->statements[0], kOracleSessionSettings);
  const std::string prefix = OracleSchemaCte({"APP", "REF"}).first;
  // Starts at 1 because the first statement is the session settings, which have no schema prefix.
  for (size_t i = 1; i < state_->statements.size(); ++i) {
    // Searching backwards from position 0 can match only at the start, so this is a test for the
    // prefix.
    EXPECT_EQ(state_->statements[i].rfind(prefix, 0), 0u) << state_->statements[i];
    // The bound values are recorded at the same index as their statement, so the two lists can be
    // read side by side.
    EXPECT_EQ(state_->bound[i], (std::vector<std::string>{"APP", "REF"}));
  }
}

TEST_F(OracleCatalog, WithoutChosenSchemasReadsTheSessionsCurrentSchema) {
  // Only the lookup of the schema is scripted. The dictionary statements get no rows, which is why
  // the catalogue is empty and yet no error.
  state_->results["CURRENT_SCHEMA"] = Canned(1, {{std::string("SCOTT")}});
  const Catalog catalog = Open({})->Introspect(Context());
  EXPECT_TRUE(catalog.tables.empty());
  std::lock_guard<std::mutex> lock(state_->mu);
  // One more than with chosen schemas: the lookup runs after the settings and before the first
  // dictionary statement, which needs its answer.
  ASSERT_EQ(state_->statements.size(), 6u);
  EXPECT_EQ(state_->statements[1], "SELECT SYS_CONTEXT('USERENV', 'CURRENT_SCHEMA') FROM dual");
  EXPECT_EQ(state_->statements[2].rfind("WITH s AS (SELECT :1 AS owner FROM dual)\n", 0), 0u);
  // The name that the lookup returned is bound just like a configured one, so both ways share the
  // same prefix.
  EXPECT_EQ(state_->bound[2], (std::vector<std::string>{"SCOTT"}));
}

TEST_F(OracleCatalog, AnyFailingStatementEndsTheReadingClassified) {
  const struct {
    std::string fragment, failure;
    // A stored predicate lets one row ask for a kind of error and another ask that the error is
    // not of a kind.
    std::function<bool(const std::exception&)> is;
  } cases[] = {
      {"FROM all_objects o", "ORA-00942: table or view does not exist", Is<PermissionError>},
      {"FROM all_tab_columns c", "ORA-01031: insufficient privileges", Is<PermissionError>},
      {"FROM all_tables t", "ORA-00904: invalid identifier",
       [](const std::exception& e) { return !Is<PermissionDenied>(e); }},
  };
  for (const auto& c : cases) {
    // A fresh state for each case, so the failure scripted for one statement does not linger into
    // the next.
    state_ = std::make_shared<FakeState>();
    // Fills in the full dictionary first, so that the single scripted failure is the only thing
    // that can end the reading.
    Dictionary(*state_);
    state_->failures[c.fragment] = c.failure;
    try {
      Open({"APP"})->Introspect(Context());
      // Reached only if nothing was thrown. It records a failure without throwing, so the handler
      // below does not catch it.
      ADD_FAILURE() << c.fragment << ": a catalogue came back";
    } catch (const std::exception& e) {
      EXPECT_TRUE(c.is(e)) << c.fragment << " gave " << e.what();
      // The database's own text has to survive the classification, since it tells the user which
      // statement or right is concerned. The objects query shows that a late failure also yields
      // no partial catalogue.
      EXPECT_NE(std::string(e.what()).find(c.failure), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace ks::live::connectors
