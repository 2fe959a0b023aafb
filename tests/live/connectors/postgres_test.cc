// The PostgreSQL connector against a real server (started by the shared test fixture).
#include <absl/strings/match.h>
#include <absl/strings/str_cat.h>
#include <absl/time/clock.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <thread>

#include "base/errors.h"
#include "live/connectors/connector.h"
#include "live/connectors/cost.h"
#include "live/connectors/errors.h"
#include "support/db_servers.h"
#include "support/temp_dir.h"

namespace ks::live::connectors {
namespace {

namespace fs = std::filesystem;

ks::testing::DbServer& Pg() { return ks::testing::Postgres(); }

// A login that may only read, and the tables most tests read.
void SetUpOnce() {
  static const bool kDone = [] {
    Pg().Exec(
        "CREATE ROLE reader LOGIN;"
        "CREATE TABLE nums AS SELECT g AS n, g % 3 AS m, NULL::text AS nothing "
        "  FROM generate_series(1, 6001) g;"
        "GRANT SELECT ON nums TO reader;");
    return true;
  }();
  (void)kDone;
}

Config ConfigFor(std::string user, Limits limits = {}) {
  SetUpOnce();
  Config cfg;
  cfg.engine = "postgres";
  cfg.host = Pg().params().host;
  cfg.port = Pg().params().port;
  cfg.database = Pg().params().database;
  cfg.user = std::move(user);
  cfg.params = {{"sslmode", "disable"}};
  cfg.limits = limits;
  return cfg;
}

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

TEST(PostgresTest, QueryCapsRowsAndRefusesChanges) {
  auto pg = Open(ConfigFor("reader"));
  const Result capped = pg->Query(Context(), "SELECT n FROM nums ORDER BY n", false);
  EXPECT_EQ(capped.rows.size(), 5000u);
  EXPECT_TRUE(capped.truncated);
  EXPECT_EQ(capped.sql, "SELECT n FROM nums ORDER BY n\nLIMIT 5001");
  ASSERT_EQ(capped.columns.size(), 1u);
  EXPECT_EQ(capped.columns[0].db_type, "INT4");
  EXPECT_EQ(capped.rows[4999][0], Value(int64_t{5000}));

  const Result own_limit = pg->Query(Context(), "SELECT n FROM nums LIMIT 6000", true);
  EXPECT_EQ(own_limit.rows.size(), 5000u);
  EXPECT_TRUE(own_limit.truncated);
  EXPECT_EQ(own_limit.sql, "SELECT n FROM nums LIMIT 6000");

  const Result kinds = pg->Query(
      Context(),
      "SELECT 1::int8 AS a, 2.5::float8 AS b, 3.10::numeric AS c, true AS d, 'x' AS e, NULL AS f",
      false);
  ASSERT_EQ(kinds.rows.size(), 1u);
  EXPECT_EQ(kinds.rows[0], (std::vector<Value>{int64_t{1}, 2.5, std::string("3.10"), true,
                                               std::string("x"), std::monostate()}));
  EXPECT_FALSE(kinds.truncated);

  // The superuser too: every query runs in a read-only transaction.
  auto owner = Open(ConfigFor("postgres"));
  for (const char* change :
       {"UPDATE nums SET m = 0", "DELETE FROM nums", "CREATE TABLE x (n int)"}) {
    SCOPED_TRACE(change);
    const std::string text =
        ExpectFailure<ReadOnlyError>([&] { owner->Query(Context(), change, true); });
    EXPECT_TRUE(absl::StrContains(text, "(SQLSTATE 25006)")) << text;
  }
  const std::string denied = ExpectFailure<PermissionError>(
      [&] { pg->Query(Context(), "SELECT * FROM pg_authid", false); });
  EXPECT_TRUE(denied.starts_with(kPermissionText)) << denied;
  // Literal backslashes are plain characters in every session.
  EXPECT_EQ(pg->Query(Context(), "SELECT 'a\\b' AS v", false).rows[0][0],
            Value(std::string("a\\b")));
}

TEST(PostgresTest, CostCheckRefusesAFullScanOfALargeTable) {
  SetUpOnce();
  Pg().Exec(
      "CREATE TABLE big AS SELECT g AS id, g % 100 AS k FROM generate_series(1, 1100000) g;"
      "CREATE INDEX big_id ON big (id); ANALYZE big; GRANT SELECT ON big TO reader;");
  auto pg = Open(ConfigFor("reader"));
  const PlanEstimate full = pg->Explain(Context(), "SELECT k, count(*) FROM big GROUP BY k");
  ASSERT_EQ(full.full_scans.size(), 1u);
  EXPECT_EQ(full.full_scans[0].object, "public.big");
  EXPECT_GT(full.cost, 0);
  try {
    CheckPlan(pg->config().limits, full);
    FAIL() << "a full scan of 1.1 million rows passed";
  } catch (const CostRefusal& e) {
    EXPECT_TRUE(
        absl::StrContains(e.what(), "this would read all of public.big (about 1.1 million rows)"))
        << e.what();
  }
  const PlanEstimate narrow = pg->Explain(Context(), "SELECT k FROM big WHERE id = 42");
  EXPECT_TRUE(narrow.full_scans.empty());
  EXPECT_GE(narrow.rows_read, 1);
  EXPECT_NO_THROW(CheckPlan(pg->config().limits, narrow));
  ExpectFailure<FailedPrecondition>([&] { pg->Explain(Context(), "SELECT * FROM nowhere"); });
}

TEST(PostgresTest, ThirdQueryOnTwoSlotsIsBusy) {
  Limits limits;
  limits.max_concurrent = 2;
  auto pg = Open(ConfigFor("reader", limits));
  auto slow = [&] { return pg->Query(Context(), "SELECT pg_sleep(2)", false); };
  auto a = std::async(std::launch::async, slow);
  auto b = std::async(std::launch::async, slow);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const std::string text = ExpectFailure<BusyError>(
      [&] { pg->Query(Context().WithTimeout(absl::Milliseconds(300)), "SELECT 1", false); });
  EXPECT_TRUE(text.starts_with(kBusyText)) << text;
  EXPECT_NO_THROW(a.get());
  EXPECT_NO_THROW(b.get());
  // Ping, Privileges and Introspect take no slot.
  EXPECT_NO_THROW(pg->Ping(Context()));
}

// How many statements of `login` are running on the server now, other than this look-up.
int Running(const std::string& text) {
  auto owner = Open(ConfigFor("postgres"));
  const Result r = owner->Query(
      Context(),
      "SELECT count(*) FROM pg_stat_activity WHERE state = 'active' AND query LIKE '%" + text +
          "%' AND pid <> pg_backend_pid()",
      false);
  return static_cast<int>(std::get<int64_t>(r.rows[0][0]));
}

TEST(PostgresTest, TimeLimitStopsTheQueryOnTheServer) {
  Limits limits;
  limits.query_timeout = absl::Seconds(1);
  auto pg = Open(ConfigFor("reader", limits));
  const absl::Time start = absl::Now();
  const std::string text =
      ExpectFailure<TimeoutError>([&] { pg->Query(Context(), "SELECT pg_sleep(60)", false); });
  EXPECT_LT(absl::Now() - start, absl::Seconds(10));
  EXPECT_TRUE(text.starts_with(kTimeoutText)) << text;
  EXPECT_EQ(Running("pg_sleep(60)"), 0);
  // The connection is usable again.
  EXPECT_EQ(pg->Query(Context(), "SELECT 7 AS n", false).rows[0][0], Value(int64_t{7}));

  // A caller's cancellation is not a time-out.
  std::stop_source stop;
  auto cancelled = std::async(std::launch::async, [&] {
    try {
      pg->Query(Context(stop.get_token()), "SELECT pg_sleep(30)", false);
      return std::string("finished");
    } catch (const std::exception& e) {
      return std::string(Is<TimeoutError>(e) ? "timeout" : "other");
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  stop.request_stop();
  EXPECT_EQ(cancelled.get(), "other");
  EXPECT_EQ(Running("pg_sleep(30)"), 0);
}

TEST(PostgresTest, LostConnectionsGiveAClearErrorAndThePoolRecovers) {
  auto pg = Open(ConfigFor("reader"));
  EXPECT_NO_THROW(pg->Query(Context(), "SELECT 1", false));  // leaves an idle connection
  auto killed = std::async(std::launch::async, [&] {
    return ExpectFailure<KindError>([&] { pg->Query(Context(), "SELECT pg_sleep(30)", false); });
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  // Every connection of the connector goes, the idle one included.
  Pg().Exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = 'reader'");
  const std::string text = killed.get();
  EXPECT_TRUE(absl::StrContains(text, "terminating connection") ||
              absl::StrContains(text, "the connection to the database was lost"))
      << text;
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(pg->Query(Context(), "SELECT 2 AS n", false).rows[0][0], Value(int64_t{2}));
  }
}

TEST(PostgresTest, UnreachableServerFailsAtFirstUse) {
  Config cfg = ConfigFor("reader");
  cfg.port = 1;
  auto pg = Open(cfg);  // no contact yet
  const std::string text = ExpectFailure<Unavailable>([&] { pg->Ping(Context()); });
  EXPECT_TRUE(absl::StrContains(text, "refused") || absl::StrContains(text, "connect")) << text;
}

TEST(PostgresTest, PingIdentifiesTheServer) {
  auto pg = Open(ConfigFor("reader"));
  const ServerInfo info = pg->Ping(Context());
  EXPECT_EQ(info.engine, "postgres");
  EXPECT_EQ(info.major, 15);
  EXPECT_EQ(info.product, "PostgreSQL 15");
  EXPECT_TRUE(absl::StartsWith(info.version, "PostgreSQL 15")) << info.version;
  EXPECT_FALSE(info.replica);
  ASSERT_TRUE(info.env.has_value());
  const Environment& env = *info.env;
  EXPECT_EQ(env.family, "postgres");
  EXPECT_EQ(env.charset, "UTF8");
  EXPECT_TRUE(absl::StartsWith(env.release, "15.")) << env.release;
  EXPECT_FALSE(env.hosting.has_value());
  ASSERT_EQ(env.topology.size(), 1u);
  EXPECT_EQ(env.topology[0].value, "Primary (not in recovery)");
  ASSERT_TRUE(env.encrypted.has_value());
  EXPECT_FALSE(*env.encrypted);
  ASSERT_TRUE(env.encryption.has_value());
  EXPECT_EQ(env.encryption->id, "none");
  ASSERT_TRUE(env.sign_in.has_value());
  EXPECT_EQ(env.sign_in->id, "password");
  // The user is told the traffic is not encrypted.
  bool told = false;
  for (const std::string& note : info.notes) told |= absl::StrContains(note, "not encrypted");
  EXPECT_TRUE(told);
}

TEST(PostgresTest, PrivilegeAuditFindsWriteRights) {
  SetUpOnce();
  std::string setup =
      "CREATE ROLE writer LOGIN; CREATE ROLE creator LOGIN; CREATE SCHEMA play;"
      "GRANT CREATE ON SCHEMA public TO creator;";
  for (char t = 'a'; t <= 'g'; ++t) {
    absl::StrAppend(&setup, "CREATE TABLE play.", std::string(1, t), " (n int);",
                    "GRANT INSERT, SELECT ON play.", std::string(1, t), " TO writer;");
  }
  Pg().Exec(setup);
  struct Case {
    std::string login;
    std::string verdict;
    std::vector<Finding> findings;
  };
  const Case cases[] = {
      {"reader", "read_only", {}},
      {"writer",
       "write_capable",
       {{"block", "INSERT", "play.a, play.b, play.c, play.d, play.e and 2 more",
         "the login can insert rows in 7 table(s)"}}},
      {"creator",
       "read_only",
       {{"warn", "CREATE", "public",
         "the login can create new objects in these schemas (existing data is not affected)"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.login);
    const PrivilegeReport report = Open(ConfigFor(c.login))->Privileges(Context());
    EXPECT_EQ(report.login, c.login);
    EXPECT_EQ(report.verdict, c.verdict);
    ASSERT_EQ(report.findings.size(), c.findings.size());
    for (size_t i = 0; i < c.findings.size(); ++i) {
      EXPECT_EQ(report.findings[i].severity, c.findings[i].severity);
      EXPECT_EQ(report.findings[i].privilege, c.findings[i].privilege);
      EXPECT_EQ(report.findings[i].object, c.findings[i].object);
      EXPECT_EQ(report.findings[i].detail, c.findings[i].detail);
    }
  }
  const PrivilegeReport super = Open(ConfigFor("postgres"))->Privileges(Context());
  EXPECT_EQ(super.verdict, "write_capable");
  ASSERT_FALSE(super.findings.empty());
  EXPECT_EQ(super.findings[0].privilege, "SUPERUSER");
}

TEST(PostgresTest, IntrospectReadsWhatTheLoginMaySelect) {
  SetUpOnce();
  Pg().Exec(
      "CREATE TABLE parent (a int, b text, PRIMARY KEY (b, a));"
      "COMMENT ON TABLE parent IS 'the parents';"
      "CREATE TABLE child (id int PRIMARY KEY, pa int NOT NULL, pb text,"
      "  CONSTRAINT child_parent FOREIGN KEY (pb, pa) REFERENCES parent (b, a));"
      "COMMENT ON COLUMN child.pb IS 'parent key';"
      "CREATE VIEW v AS SELECT id FROM child;"
      "CREATE MATERIALIZED VIEW mv AS SELECT 1 AS one;"
      "CREATE TABLE hidden (secret text);"
      "CREATE TABLE halves AS SELECT g % 500 AS h FROM generate_series(1, 1000) g;"
      "ALTER TABLE halves ALTER COLUMN h SET (n_distinct = -0.5); ANALYZE halves;"
      "CREATE FUNCTION f(int) RETURNS int LANGUAGE sql AS 'SELECT 1';"
      "CREATE FUNCTION f(text) RETURNS int LANGUAGE sql AS 'SELECT 2';"
      "CREATE FUNCTION f(int, int) RETURNS int LANGUAGE sql AS 'SELECT 3';"
      "GRANT SELECT ON parent, child, v, mv, halves TO reader;");
  const Catalog catalog = Open(ConfigFor("reader"))->Introspect(Context());
  std::map<std::string, const Table*> by_name;
  for (const Table& t : catalog.tables) {
    EXPECT_EQ(t.schema, "public");
    by_name[t.name] = &t;
  }
  EXPECT_EQ(by_name.count("hidden"), 0u);
  ASSERT_EQ(by_name.count("parent"), 1u);
  ASSERT_EQ(by_name.count("child"), 1u);
  EXPECT_EQ(by_name["v"]->kind, "view");
  EXPECT_EQ(by_name["mv"]->kind, "view");
  EXPECT_EQ(by_name["parent"]->kind, "table");
  EXPECT_EQ(by_name["parent"]->comment, "the parents");
  EXPECT_EQ(by_name["parent"]->primary_key, (std::vector<std::string>{"b", "a"}));

  const Table& child = *by_name["child"];
  ASSERT_EQ(child.columns.size(), 3u);
  EXPECT_EQ(child.columns[1].name, "pa");
  EXPECT_EQ(child.columns[1].data_type, "integer");
  EXPECT_FALSE(child.columns[1].nullable);
  EXPECT_EQ(child.columns[2].comment, "parent key");
  EXPECT_EQ(child.columns[2].distinct_estimate, -1);
  ASSERT_EQ(child.foreign_keys.size(), 1u);
  const ForeignKey& fk = child.foreign_keys[0];
  EXPECT_EQ(fk.name, "child_parent");
  EXPECT_EQ(fk.columns, (std::vector<std::string>{"pb", "pa"}));
  EXPECT_EQ(fk.ref_schema, "public");
  EXPECT_EQ(fk.ref_table, "parent");
  EXPECT_EQ(fk.ref_columns, (std::vector<std::string>{"b", "a"}));

  ASSERT_EQ(by_name["halves"]->columns.size(), 1u);
  EXPECT_EQ(by_name["halves"]->columns[0].distinct_estimate, 500);
  EXPECT_EQ(by_name["halves"]->row_estimate, 1000);

  EXPECT_EQ(std::count(catalog.routines.begin(), catalog.routines.end(), "f"), 1);
}

TEST(PostgresTest, SampleGivesMostFrequentValues) {
  auto pg = Open(ConfigFor("reader"));
  // 1 is the most frequent; 0 and 2 tie and come in text order.
  EXPECT_EQ(pg->Sample(Context(), "public", "nums", "m", 2), (std::vector<std::string>{"1", "0"}));
  EXPECT_TRUE(pg->Sample(Context(), "public", "nums", "nothing", 25).empty());
  ExpectFailure<FailedPrecondition>(
      [&] { pg->Sample(Context(), "public", "nums\"; DROP TABLE nums; --", "m", 2); });
  EXPECT_EQ(pg->Query(Context(), "SELECT count(*) FROM nums", false).rows[0][0],
            Value(int64_t{6001}));
}

// A test CA, a server certificate for "localhost" signed by it, and TLS switched on.
struct TlsSetup {
  ks::testing::TempDir dir;
  fs::path ca;
  TlsSetup() {
    SetUpOnce();
    const fs::path d = dir.path();
    ca = d / "ca.crt";
    const std::string cmd = absl::StrCat(
        "cd ", d.string(),
        " && openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.crt -days 2 "
        "-subj /CN=kestrane-test-ca"
        " && openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr "
        "-subj /CN=localhost"
        " && printf 'subjectAltName=DNS:localhost\\n' > ext.cnf"
        " && openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial "
        "-out server.crt -days 2 -extfile ext.cnf >/dev/null 2>&1");
    if (std::system(cmd.c_str()) != 0) throw std::runtime_error("openssl failed: " + cmd);
    fs::permissions(d, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(d / "server.key", fs::perms::owner_read | fs::perms::owner_write);
    if (::geteuid() == 0) {
      // The fixture runs the server as "nobody"; the key must belong to it.
      const passwd* nobody = ::getpwnam("nobody");
      if (nobody == nullptr ||
          ::chown((d / "server.key").c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
        throw std::runtime_error("cannot hand the key to nobody");
      }
    }
    Pg().Exec(absl::StrCat("ALTER SYSTEM SET ssl_cert_file = '", (d / "server.crt").string(), "'"));
    Pg().Exec(absl::StrCat("ALTER SYSTEM SET ssl_key_file = '", (d / "server.key").string(), "'"));
    Pg().Exec("ALTER SYSTEM SET ssl = on");
    Pg().Exec("SELECT pg_reload_conf()");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
};

TEST(PostgresTest, VerifyFullChecksTheCertificateAndHostName) {
  TlsSetup tls;
  struct Case {
    std::string name;
    std::string host;  // the name checked against the certificate
    bool connects;
  };
  const Case cases[] = {
      {"matching host name", "localhost", true},
      {"wrong host name", "127.0.0.1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Config cfg = ConfigFor("reader");
    cfg.host = c.host;
    cfg.params = {{"hostaddr", "127.0.0.1"}, {"sslrootcert", tls.ca.string()}};  // no sslmode
    auto pg = Open(cfg);
    if (c.connects) {
      const ServerInfo info = pg->Ping(Context());
      ASSERT_TRUE(info.env && info.env->encrypted.has_value());
      EXPECT_TRUE(*info.env->encrypted);
      ASSERT_TRUE(info.env->encryption.has_value());
      EXPECT_EQ(info.env->encryption->id, "verify");
      EXPECT_TRUE(
          absl::EndsWith(info.env->encryption->value, "certificate checked (sslmode=verify-full)"))
          << info.env->encryption->value;
    } else {
      const std::string text = ExpectFailure<Unavailable>([&] { pg->Ping(Context()); });
      EXPECT_TRUE(absl::StrContains(text, "does not match host name")) << text;
    }
  }
  // An explicit weaker choice is kept, and shown as unchecked.
  Config prefer = ConfigFor("reader");
  prefer.params = {{"sslmode", "require"}};
  const ServerInfo info = Open(prefer)->Ping(Context());
  ASSERT_TRUE(info.env && info.env->encryption.has_value());
  EXPECT_EQ(info.env->encryption->id, "prefer");
  EXPECT_TRUE(
      absl::EndsWith(info.env->encryption->value, "certificate not checked (sslmode=require)"))
      << info.env->encryption->value;
}

}  // namespace
}  // namespace ks::live::connectors
