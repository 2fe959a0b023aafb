// The MySQL and MariaDB connector against a real MariaDB server (started by the shared fixture).
#include "live/connectors/mysql.h"

#include <absl/strings/match.h>
#include <absl/time/clock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <stop_token>
#include <thread>

#include "base/errors.h"
#include "live/connectors/connector.h"
#include "live/connectors/errors.h"
#include "support/db_servers.h"

namespace ks::live::connectors {
namespace {

// Runs the connector end to end against a live MariaDB server that the tests share. Asking for a
// configuration first builds the shop database once, and the tests then open a connector either as
// the administrator or as a reader who may only select from one table. Changes to the server
// itself go through the fixture's own connection, around the connector under test. Since that
// server state is shared, a test that alters it either puts it back or drops and recreates its own
// objects.
ks::testing::DbServer& Maria() { return ks::testing::MariaDB(); }

// The static local runs the script once per process, however many tests ask for it.
void SetUpOnce() {
  static const bool kDone = [] {
    // The drops come first so that a server left over from an earlier run starts afresh. The
    // recursive query counts up to 6001, so the session's recursion limit is raised before it.
    // 6001 rows is more than the 5000 a query returns, and shop.log starts empty so that any write
    // that slips through can be counted.
    Maria().Exec(
        "SET SESSION max_recursive_iterations = 1000000;"
        "DROP DATABASE IF EXISTS shop;"
        "DROP USER IF EXISTS 'reader'@'%';"
        "CREATE DATABASE shop;"
        "CREATE TABLE shop.nums (n INT PRIMARY KEY, m INT, nothing TEXT, born DATE);"
        "INSERT INTO shop.nums (n, m, born) SELECT seq, seq % 3, '2024-02-29' FROM "
        "  (WITH RECURSIVE s(seq) AS (SELECT 1 UNION ALL SELECT seq + 1 FROM s WHERE seq < 6001)"
        "   SELECT seq FROM s) g;"
        "CREATE TABLE shop.log (n INT);"
        "CREATE FUNCTION shop.bump() RETURNS INT MODIFIES SQL DATA "
        "  BEGIN INSERT INTO shop.log VALUES (1); RETURN 1; END;"
        "CREATE USER 'reader'@'%' IDENTIFIED BY 'r-pass';"
        "GRANT SELECT ON shop.nums TO 'reader'@'%';");
    return true;
  }();
  (void)kDone;
}

// The default parameters switch TLS off because the test server offers none. Passing an empty map
// leaves the connector's own TLS default in force.
Config ConfigFor(std::string user, std::string password, Limits limits = {},
                 std::map<std::string, std::string> params = {{"tls", "false"}}) {
  // Done here so that no test can get a configuration before the schema and the reader exist.
  SetUpOnce();
  Config cfg;
  cfg.engine = "mysql";
  cfg.host = Maria().params().host;
  cfg.port = Maria().params().port;
  cfg.database = "shop";
  cfg.user = std::move(user);
  cfg.password = std::move(password);
  cfg.params = std::move(params);
  cfg.limits = limits;
  return cfg;
}

Config Admin(Limits limits = {}, std::map<std::string, std::string> params = {{"tls", "false"}}) {
  return ConfigFor(Maria().params().user, Maria().params().password, limits, std::move(params));
}

// Returns the message so that the caller can check its text. If nothing is thrown, the test is
// marked failed and the empty string comes back, so the caller's text checks still run. With
// std::exception as the kind, any standard exception will do.
template <class Kind, class F>
std::string ExpectFailure(F f) {
  try {
    f();
  } catch (const std::exception& e) {
    EXPECT_TRUE(Is<Kind>(e)) << e.what();
    return e.what();
  }
  ADD_FAILURE() << "did not fail";
  return "";
}

int64_t Count(Connector& my, const std::string& sql) {
  const Result r = my.Query(Context(), sql, true);
  // An empty result or a value that is not an integer throws here, so it cannot be mistaken for a
  // count.
  return std::get<int64_t>(r.rows.at(0).at(0));
}

TEST(MySqlTest, QueryCapsRowsAndNormalisesValues) {
  auto my = Open(ConfigFor("reader", "r-pass"));
  const Result capped = my->Query(Context(), "SELECT n FROM nums ORDER BY n", false);
  EXPECT_EQ(capped.rows.size(), 5000u);
  EXPECT_TRUE(capped.truncated);
  // The appended limit is the row cap plus one, so that a longer result can be recognised. It
  // stands on a new line, and the returned text shows the statement as it was run.
  EXPECT_EQ(capped.sql, "SELECT n FROM nums ORDER BY n\nLIMIT 5001");
  // The last row kept is n = 5000; the extra row that showed the cut is not handed on.
  EXPECT_EQ(capped.rows[4999][0], Value(int64_t{5000}));

  // A statement with its own smaller limit returns just its 3 rows and does not count as cut.
  const Result own = my->Query(Context(), "SELECT n FROM nums ORDER BY n LIMIT 3", true);
  EXPECT_EQ(own.rows.size(), 3u);
  EXPECT_FALSE(own.truncated);

  // Covers one value of each kind: integer, exact decimal, floating point, date and null. The
  // exponent makes 0.5e0 a double, where a plain 0.5 would be an exact decimal.
  const Result kinds = my->Query(
      Context(), "SELECT n, n / 4 AS q, 0.5e0 AS f, born, nothing FROM nums WHERE n = 1", true);
  ASSERT_EQ(kinds.rows.size(), 1u);
  EXPECT_EQ(kinds.columns[0].db_type, "INT");
  EXPECT_EQ(kinds.rows[0][0], Value(int64_t{1}));
  EXPECT_EQ(kinds.rows[0][1], Value(std::string("0.2500")));  // exact decimals stay text
  EXPECT_EQ(kinds.rows[0][2], Value(0.5));
  // A date becomes midnight UTC of that day, whatever the time zone of the machine.
  EXPECT_EQ(kinds.rows[0][3],
            Value(absl::FromCivil(absl::CivilDay(2024, 2, 29), absl::UTCTimeZone())));
  EXPECT_EQ(kinds.rows[0][4], Value(std::monostate()));
  EXPECT_EQ(my->Query(Context(), "SELECT VERSION() LIKE '%MariaDB%'", true).rows[0][0],
            Value(int64_t{1}));
}

TEST(MySqlTest, BackslashesEscapeWhateverTheServerMode) {
  // A source that asks for a mode where backslashes are plain and double quotes name columns
  // still reads literals the way the statements were written.
  auto my = Open(Admin({}, {{"tls", "false"}, {"sql_mode", "NO_BACKSLASH_ESCAPES,ANSI_QUOTES"}}));
  // With the requested mode in force, the backslashes would be plain characters and "x\"y" a
  // column name. The last literal is two backslashes in SQL, which must be read as one character.
  const Result r = my->Query(Context(), R"(SELECT 'a\'b', "x\"y", LENGTH('\\'))", true);
  EXPECT_EQ(r.rows.at(0).at(0), Value(std::string("a'b")));
  EXPECT_EQ(r.rows.at(0).at(1), Value(std::string("x\"y")));
  EXPECT_EQ(r.rows.at(0).at(2), Value(int64_t{1}));
}

TEST(MySqlTest, ChangesAreRefused) {
  // The administrator has the right to write, so a refusal cannot come from missing grants; it has
  // to come from the read-only transaction. 1792 is the server's error number for a write in such
  // a transaction.
  auto my = Open(Admin());
  const struct {
    const char* sql;
  } cases[] = {
      {"INSERT INTO log VALUES (1)"},
      {"SELECT bump()"},  // a function that writes
      {"UPDATE nums SET m = 0"},
  };
  for (const auto& c : cases) {
    const std::string text =
        ExpectFailure<ReadOnlyError>([&] { my->Query(Context(), c.sql, true); });
    EXPECT_TRUE(absl::StrContains(text, "1792")) << c.sql << ": " << text;
  }
  // Confirms it from the table itself: had bump() run its INSERT, a row would be there.
  EXPECT_EQ(Count(*my, "SELECT COUNT(*) FROM log"), 0);
}

TEST(MySqlTest, MissingRightsAreAPermissionError) {
  auto my = Open(ConfigFor("reader", "r-pass"));
  // The table exists, but the reader was granted SELECT on nums only.
  ExpectFailure<PermissionError>([&] { my->Query(Context(), "SELECT * FROM log", true); });
}

// Statements that run far past a second: one that fails when killed, one that stops quietly.
constexpr const char* kSlowStatements[] = {
    "SELECT COUNT(*) FROM nums a, nums b, nums c /*kill-me*/",
    "SELECT BENCHMARK(20000000000, MD5('kill-me'))",
};

// Looks for the marker carried by the slow statements. This query contains the marker too, so the
// second condition keeps it from counting itself.
int64_t StillRunning(Connector& my) {
  return Count(my,
               "SELECT COUNT(*) FROM information_schema.PROCESSLIST "
               "WHERE INFO LIKE '%kill-me%' AND INFO NOT LIKE '%PROCESSLIST%'");
}

// Both slow statements must end as a timeout, including the one that stops without an error, where
// the connector cannot rely on the server to report a failure.
TEST(MySqlTest, SessionLimitIsATimeout) {
  Limits limits;
  limits.query_timeout = absl::Seconds(1);
  auto my = Open(Admin(limits));
  for (const char* sql : kSlowStatements) {
    const absl::Time start = absl::Now();
    ExpectFailure<TimeoutError>([&] { my->Query(Context(), sql, true); });
    // Ten seconds leaves room for a slow machine but is still far below the default limit of 30.
    EXPECT_LT(absl::Now() - start, absl::Seconds(10)) << sql;
    // The connection stays usable after the stopped statement.
    EXPECT_EQ(StillRunning(*my), 0) << sql;
  }
}

// Giving up on the client side is not enough. The process list is checked afterwards because an
// abandoned statement would go on using the server.
TEST(MySqlTest, CallerDeadlineKillsTheStatementOnTheServer) {
  auto my = Open(Admin());  // the server's own limit is 30 s
  for (const char* sql : kSlowStatements) {
    const absl::Time start = absl::Now();
    ExpectFailure<TimeoutError>(
        [&] { my->Query(Context().WithTimeout(absl::Seconds(1)), sql, true); });
    EXPECT_LT(absl::Now() - start, absl::Seconds(10)) << sql;
    EXPECT_EQ(StillRunning(*my), 0) << sql;
  }
}

TEST(MySqlTest, CancelledCallerKillsTheStatement) {
  auto my = Open(Admin());
  std::stop_source stop;
  // The half second lets the statement start first, so that the stop reaches a running query. The
  // stop source is declared before the thread, which refers to it, and so outlives it: the thread
  // is joined first on leaving the test.
  std::jthread cancel([&] {
    absl::SleepFor(absl::Milliseconds(500));
    stop.request_stop();
  });
  const absl::Time start = absl::Now();
  // Only the fact of a failure is checked, not its type, unlike with the deadlines.
  EXPECT_THROW(my->Query(Context(stop.get_token()), kSlowStatements[0], true), std::exception);
  EXPECT_LT(absl::Now() - start, absl::Seconds(10));
  EXPECT_EQ(StillRunning(*my), 0);
}

TEST(MySqlTest, SampleMostFrequentFirst) {
  auto my = Open(ConfigFor("reader", "r-pass"));
  // 2001 ones, 2000 of the others.
  EXPECT_EQ(my->Sample(Context(), "shop", "nums", "m", 5),
            (std::vector<std::string>{"1", "0", "2"}));
  // This column holds only nulls, which are not sample values.
  EXPECT_TRUE(my->Sample(Context(), "shop", "nums", "nothing", 5).empty());
  // The backtick must stay part of the table name, and no such table exists.
  ExpectFailure<std::exception>([&] { my->Sample(Context(), "shop", "nums`x", "m", 5); });
}

TEST(MySqlTest, TlsIsVerifiedByDefault) {
  // The test server offers no TLS: the default refuses to talk in the clear; asking for no
  // encryption connects.
  auto verified = Open(Admin({}, {}));
  // Opening succeeds even though no connection is possible; the refusal appears with the first
  // query.
  ExpectFailure<Unavailable>([&] { verified->Query(Context(), "SELECT 1", true); });
  auto plain = Open(Admin());
  EXPECT_EQ(Count(*plain, "SELECT 1"), 1);
}

TEST(MySqlTest, SignsInWithEd25519) {
  // Called directly because the statements below use the fixture's connection before any
  // configuration is asked for, and the grant needs shop.nums to exist.
  SetUpOnce();
  try {
    Maria().Exec("INSTALL SONAME 'auth_ed25519'");
  } catch (const std::exception& e) {
    // Installed by an earlier run on this server.
    ASSERT_TRUE(absl::StrContains(e.what(), "already")) << e.what();
  }
  Maria().Exec(
      "DROP USER IF EXISTS 'edu'@'%';"
      "CREATE USER 'edu'@'%' IDENTIFIED VIA ed25519 USING PASSWORD('e-pass');"
      "GRANT SELECT ON shop.nums TO 'edu'@'%';");
  auto my = Open(ConfigFor("edu", "e-pass"));
  // The full count shows that the session works after the sign-in, not just that the login was
  // accepted.
  EXPECT_EQ(Count(*my, "SELECT COUNT(*) FROM shop.nums"), 6001);
  // The same user with a wrong password shows that the exchange really checks it.
  auto wrong = Open(ConfigFor("edu", "not-it"));
  ExpectFailure<PermissionError>([&] { wrong->Query(Context(), "SELECT 1", true); });
}

TEST(MySqlTest, BadLoginIsReported) {
  auto my = Open(ConfigFor("reader", "wrong"));
  const std::string text =
      ExpectFailure<PermissionError>([&] { my->Query(Context(), "SELECT 1", true); });
  // 1045 is the server's number for a denied login, and it must survive in the message.
  EXPECT_TRUE(absl::StrContains(text, "1045")) << text;
}

}  // namespace
}  // namespace ks::live::connectors

namespace ks::live::connectors {
namespace {

TEST(MySqlPingTest, IdentifiesTheServerAndItsTopology) {
  auto my = Open(Admin());
  const ServerInfo info = my->Ping(Context());
  EXPECT_EQ(info.engine, "mysql");
  EXPECT_EQ(info.product, "MariaDB 10.11");
  EXPECT_EQ(info.major, 10);
  EXPECT_TRUE(absl::StrContains(info.version, "MariaDB")) << info.version;
  EXPECT_FALSE(info.replica);
  ASSERT_TRUE(info.env.has_value());
  EXPECT_EQ(info.env->family, "mariadb");
  // Compares the first six characters, "10.11.", so that the patch level is free to change.
  EXPECT_EQ(info.env->release.substr(0, 6), "10.11.");
  ASSERT_EQ(info.env->topology.size(), 1u);
  EXPECT_EQ(info.env->topology[0].value, "Primary (no replication running; not read_only)");
  EXPECT_FALSE(info.env->charset.empty());
  // The optional separates a known "not encrypted" from not knowing. It is false here because the
  // configuration turned TLS off, and the note checked below tells the user the same.
  EXPECT_EQ(info.env->encrypted, std::optional<bool>(false));
  ASSERT_TRUE(info.env->encryption.has_value());
  EXPECT_EQ(info.env->encryption->id, "none");
  EXPECT_TRUE(std::any_of(info.notes.begin(), info.notes.end(), [](const std::string& n) {
    return absl::StrContains(n, "not encrypted");
  }));

  // A server set to read_only is reported as a replica even with no replication running. The
  // setting is global, so it is put back straight after the call and before the checks, where a
  // failed ASSERT would leave the test early.
  Maria().Exec("SET GLOBAL read_only = 1");
  const ServerInfo closed = my->Ping(Context());
  Maria().Exec("SET GLOBAL read_only = 0");
  EXPECT_TRUE(closed.replica);
  ASSERT_EQ(closed.env->topology.size(), 1u);
  EXPECT_EQ(closed.env->topology[0].id, "replica-mariadb");
}

std::string Findings(const PrivilegeReport& report) {
  std::string out = report.verdict;
  for (const Finding& f : report.findings) {
    out += " | " + f.severity + " " + f.privilege + " on " + f.object;
  }
  return out;
}

// Covers the three sources of a right: direct grants, roles, and grants to PUBLIC.
TEST(MySqlPrivilegesTest, ReadsGrantsRolesAndPublic) {
  auto reader = Open(ConfigFor("reader", "r-pass"));
  const PrivilegeReport plain = reader->Privileges(Context());
  EXPECT_EQ(plain.login, "reader@%");
  EXPECT_EQ(Findings(plain), "read_only | info SELECT on shop.nums");

  // The write privilege is reachable only through the role, which is granted but not made the
  // default. The login looks read-only until the role's own grants are read.
  Maria().Exec(
      "DROP USER IF EXISTS 'auditee'@'%';"
      "DROP ROLE IF EXISTS writer_role;"
      "CREATE ROLE writer_role;"
      "GRANT INSERT ON shop.log TO writer_role;"
      "CREATE USER 'auditee'@'%' IDENTIFIED BY 'a-pass';"
      "GRANT SELECT ON shop.nums TO 'auditee'@'%';"
      "GRANT writer_role TO 'auditee'@'%';");
  auto auditee = Open(ConfigFor("auditee", "a-pass"));
  EXPECT_EQ(Findings(auditee->Privileges(Context())),
            "write_capable | warn ROLE on writer_role | info SELECT on shop.nums | block INSERT on "
            "shop.log");
  // The probe's role switch never reaches a pooled connection.
  EXPECT_EQ(Count(*auditee, "SELECT COUNT(*) FROM shop.nums WHERE CURRENT_ROLE() IS NULL"), 6001);

  // Affects every account on the server, so it is revoked right after the report is read and
  // before the comparison.
  Maria().Exec("GRANT SELECT ON shop.log TO PUBLIC");
  const PrivilegeReport with_public = reader->Privileges(Context());
  Maria().Exec("REVOKE SELECT ON shop.log FROM PUBLIC");
  // The PUBLIC finding has an empty object, hence the two blanks in a row. Its table joins the
  // reader's own SELECT finding.
  EXPECT_EQ(Findings(with_public),
            "read_only | warn PUBLIC on  | info SELECT on shop.nums, shop.log");
}

TEST(MySqlCatalogTest, ReadsTablesColumnsKeysAndEstimates) {
  // The layout has a purpose: Region leads two indexes and amount leads none, the foreign keys are
  // declared out of name order, and one spans two columns. The inserted part is 1 throughout,
  // which satisfies both foreign keys from the first row on. ANALYZE gathers the statistics that
  // the estimates are read from.
  Maria().Exec(
      "DROP DATABASE IF EXISTS cat;"
      "CREATE DATABASE cat;"
      "CREATE TABLE cat.region (code CHAR(2), part INT, name VARCHAR(40) COMMENT 'shown name',"
      "  PRIMARY KEY (code, part)) COMMENT 'sales regions';"
      "CREATE TABLE cat.sales (id INT PRIMARY KEY, Region CHAR(2) NOT NULL, part INT, amount "
      "  DECIMAL(10,2), KEY by_region (Region), KEY by_region_amount (Region, amount),"
      "  CONSTRAINT b_region FOREIGN KEY (Region, part) REFERENCES cat.region (code, part),"
      "  CONSTRAINT a_self FOREIGN KEY (part) REFERENCES cat.sales (id));"
      "INSERT INTO cat.region VALUES ('N', 1, 'North'), ('S', 1, 'South');"
      "INSERT INTO cat.sales SELECT seq, IF(seq % 2, 'N', 'S'), 1, seq FROM seq_1_to_200;"
      "ANALYZE TABLE cat.sales, cat.region;"
      "CREATE VIEW cat.big AS SELECT * FROM cat.sales WHERE amount > 100;"
      "CREATE FUNCTION cat.twice(x INT) RETURNS INT DETERMINISTIC RETURN x * 2;");
  Config cfg = Admin();
  cfg.schemas = {"cat"};
  auto my = Open(cfg);
  const Catalog catalog = my->Introspect(Context());
  ASSERT_EQ(catalog.tables.size(), 3u);
  // Tables come in name order: big, region, sales.
  const Table& big = catalog.tables[0];
  EXPECT_EQ(big.name, "big");
  EXPECT_EQ(big.kind, "view");
  // The server fills a view's comment field with the word VIEW, which must not pass for a real
  // comment.
  EXPECT_EQ(big.comment, "");
  // A view has no row count of its own, and -1 stands for unknown.
  EXPECT_EQ(big.row_estimate, -1);
  const Table& region = catalog.tables[1];
  EXPECT_EQ(region.comment, "sales regions");
  EXPECT_EQ(region.primary_key, (std::vector<std::string>{"code", "part"}));
  EXPECT_EQ(region.columns.at(2).comment, "shown name");
  EXPECT_EQ(region.columns.at(2).data_type, "varchar(40)");
  EXPECT_TRUE(region.columns.at(2).nullable);
  const Table& sales = catalog.tables[2];
  EXPECT_EQ(sales.kind, "table");
  // The storage engine's row count is an estimate, so the test asks only for more than zero.
  EXPECT_GT(sales.row_estimate, 0);
  EXPECT_FALSE(sales.columns.at(1).nullable);
  EXPECT_GT(sales.columns.at(0).distinct_estimate, 0);   // the primary key's statistics
  EXPECT_GT(sales.columns.at(1).distinct_estimate, 0);   // "Region" begins two indexes
  EXPECT_EQ(sales.columns.at(3).distinct_estimate, -1);  // begins no index
  ASSERT_EQ(sales.foreign_keys.size(), 2u);
  // Sorted by name, although b_region was declared first.
  EXPECT_EQ(sales.foreign_keys[0].name, "a_self");
  EXPECT_EQ(sales.foreign_keys[1].name, "b_region");
  // The two lists belong together by position: Region refers to code, and part to part.
  EXPECT_EQ(sales.foreign_keys[1].columns, (std::vector<std::string>{"Region", "part"}));
  EXPECT_EQ(sales.foreign_keys[1].ref_columns, (std::vector<std::string>{"code", "part"}));
  EXPECT_EQ(sales.foreign_keys[1].ref_table, "region");
  EXPECT_EQ(catalog.routines, (std::vector<std::string>{"twice"}));

  // Without schemas, the connection's database; without either, a clear error.
  auto shop = Open(Admin());
  const Catalog current = shop->Introspect(Context());
  EXPECT_TRUE(std::any_of(current.tables.begin(), current.tables.end(),
                          [](const Table& t) { return t.name == "nums"; }));
  Config none = Admin();
  none.database.clear();
  auto nowhere = Open(none);
  EXPECT_EQ(ExpectFailure<FailedPrecondition>([&] { nowhere->Introspect(Context()); }),
            "no database to introspect: set the connection's database or its schemas");
}

TEST(MySqlExplainTest, CountsFullScansUnderTheirTableNames) {
  auto my = Open(ConfigFor("reader", "r-pass"));
  Maria().Exec("ANALYZE TABLE shop.nums");
  // Column m has no index, so the whole table must be read.
  const PlanEstimate scan = my->Explain(Context(), "SELECT m FROM shop.nums n WHERE m = 2");
  ASSERT_EQ(scan.full_scans.size(), 1u);
  EXPECT_EQ(scan.full_scans[0].object, "shop.nums");  // alias n resolved
  // The rows are an estimate from the server's statistics, so the test sets a lower bound and not
  // an exact number.
  EXPECT_GE(scan.full_scans[0].rows, 6000);
  EXPECT_EQ(scan.rows_read, scan.full_scans[0].rows);
  EXPECT_GE(scan.cost, 0);  // MariaDB 10.11 plans carry no cost

  // The condition is on the primary key, so one row at most is read and no full scan is listed.
  const PlanEstimate point = my->Explain(Context(), "SELECT m FROM shop.nums WHERE n = 7");
  EXPECT_TRUE(point.full_scans.empty());
  EXPECT_LE(point.rows_read, 1);

  // An unknown column makes the server reject the statement, and that must surface as an error,
  // not as an empty estimate.
  EXPECT_THROW(my->Explain(Context(), "SELECT nope FROM shop.nums"), std::exception);
}

TEST(MySqlPingTest, FailsWhenTheServerCannotBeReached) {
  Config cfg = Admin();
  cfg.port = 1;  // nothing listens there
  // Opening does not contact the server, so the unreachable port only shows when Ping connects.
  auto my = Open(cfg);
  EXPECT_THROW(my->Ping(Context()), std::exception);
}

}  // namespace
}  // namespace ks::live::connectors
