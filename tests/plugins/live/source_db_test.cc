// Live sources against real PostgreSQL and MariaDB servers (started by the shared fixture):
// the five-check test and its snapshot, and the query path's gates and refusals.
#include <absl/strings/match.h>
#include <gtest/gtest.h>

#include "plugin/errors.h"
#include "plugins/live/plugin.h"
#include "plugins/live/source.h"
#include "support/db_servers.h"

namespace ks::plugins::live {
namespace {

using ks::testing::DbServer;

// The set-up scripts spell this password out again in their SQL, so a new value here has to go
// into both of them as well.
constexpr char kReaderPassword[] = "Rd-pw!9x";

// The initializer of a static local runs on the first call only, so each test can reach this
// through ConfigFor and the script still runs once per process. A second run would stop at CREATE
// SCHEMA because the schema exists. If Exec throws, the static stays uninitialized and the next
// call starts the script again from the top.
void SetUpPostgres() {
  static const bool kDone = [] {
    // PostgreSQL arrays count from 1, hence the + 1: id 1 becomes South, 2 East and 3 North, which
    // gives each region 1000 of the 3000 rows. ANALYZE has to follow the INSERT, because the row
    // and distinct-value estimates come from its statistics.
    ks::testing::Postgres().Exec(
        "CREATE SCHEMA shop;"
        "CREATE TABLE shop.sales (id int PRIMARY KEY, region text, amount numeric(10,2), "
        "  sold date, email text);"
        "INSERT INTO shop.sales SELECT g, (ARRAY['North','South','East'])[g % 3 + 1], g * 1.5, "
        "  DATE '2026-01-01' + (g % 60), 'p' || g || '@x.org' FROM generate_series(1, 3000) g;"
        "ANALYZE shop.sales;"
        "CREATE ROLE ro_reader LOGIN PASSWORD 'Rd-pw!9x';"
        "GRANT USAGE ON SCHEMA shop TO ro_reader; GRANT SELECT ON shop.sales TO ro_reader;"
        "CREATE ROLE shop_owner LOGIN PASSWORD 'Ow-pw!9x';"
        "GRANT USAGE, CREATE ON SCHEMA shop TO shop_owner;"
        "ALTER TABLE shop.sales OWNER TO shop_owner;");
    return true;
  }();
  (void)kDone;
}

void SetUpMaria() {
  static const bool kDone = [] {
    // The recursive query adds one number per iteration, so the session's iteration limit is
    // raised before it counts to 3000. ELT counts from 1 like the PostgreSQL array, so both
    // servers hold the same rows.
    ks::testing::MariaDB().Exec(
        "SET SESSION max_recursive_iterations = 100000;"
        "CREATE DATABASE shop;"
        "CREATE TABLE shop.sales (id INT PRIMARY KEY, region VARCHAR(20), amount DECIMAL(10,2), "
        "  sold DATE, email TEXT);"
        "INSERT INTO shop.sales SELECT seq, ELT(seq % 3 + 1, 'North','South','East'), seq * 1.5,"
        "  DATE '2026-01-01' + INTERVAL (seq % 60) DAY, CONCAT('p', seq, '@x.org') FROM "
        "  (WITH RECURSIVE s(seq) AS (SELECT 1 UNION ALL SELECT seq + 1 FROM s WHERE seq < 3000)"
        "   SELECT seq FROM s) g;"
        "ANALYZE TABLE shop.sales;"
        "CREATE USER 'ro_reader'@'%' IDENTIFIED BY 'Rd-pw!9x';"
        "GRANT SELECT ON shop.sales TO 'ro_reader'@'%';"
        "CREATE USER 'shop_owner'@'%' IDENTIFIED BY 'Ow-pw!9x';"
        "GRANT ALL ON shop.* TO 'shop_owner'@'%';");
    return true;
  }();
  (void)kDone;
}

// One engine as the parameterised tests see it. The server and its script are held as function
// pointers, so building a Server touches no database; the name generator at the end of the suite
// relies on that when it only wants the kind.
struct Server {
  std::string kind;
  DbServer& (*server)();
  void (*set_up)();
  std::string database;
  std::map<std::string, std::string> settings;
};

// In PostgreSQL the connection goes to the database postgres and shop is a schema inside it, so
// the schema is named in the settings. In MariaDB a schema is a database, and shop is connected to
// directly. The two kinds also take different words for turning encryption off.
Server Pg() {
  return {"postgres",
          &ks::testing::Postgres,
          &SetUpPostgres,
          "postgres",
          {{"schemas", "shop"}, {"encryption", "disable"}}};
}
Server Maria() {
  return {"mariadb", &ks::testing::MariaDB, &SetUpMaria, "shop", {{"encryption", "false"}}};
}

// Settings are laid down in layers: the engine's own, then address and login, then extra, so an
// entry in extra replaces an earlier one with the same key. The result has no snapshot and counts
// as untested until it has gone through Tested.
plugin::Config ConfigFor(const Server& s, std::string user, std::string password,
                         std::map<std::string, std::string> extra = {}) {
  // Set-up comes first so that the accounts and the table exist before the returned config is
  // opened.
  s.set_up();
  plugin::Config config;
  config.name = "shop";
  config.settings = s.settings;
  config.settings["host"] = s.server().params().host;
  config.settings["port"] = std::to_string(s.server().params().port);
  config.settings["database"] = s.database;
  config.settings["user"] = std::move(user);
  for (auto& [key, value] : extra) config.settings[key] = value;
  config.secrets["password"] = std::move(password);
  return config;
}

// The plugin object is a temporary that is destroyed when this returns, so the opened source must
// not depend on it. FindKind's result is dereferenced unchecked, so the kind has to be a known
// one.
std::unique_ptr<plugin::Source> OpenSource(const Server& s, const plugin::Config& config) {
  return LivePlugin(*FindKind(s.kind)).Open(config);
}

// Indexed by id, so that at() throws and fails the test when a check is absent from the report. If
// two checks shared an id, the later one would win.
std::map<std::string, plugin::Check> Checks(const plugin::TestReport& report) {
  std::map<std::string, plugin::Check> checks;
  for (const plugin::Check& check : report.checks) checks[check.id] = check;
  return checks;
}

// The tested source: the config with the snapshot of a test of it.
plugin::Config Tested(const Server& s, plugin::Config config) {
  plugin::TestReport report = OpenSource(s, config)->Test(Context());
  // An ASSERT would not compile here, since it returns without a value and this function returns a
  // config. The if below keeps a failed expectation from dereferencing an empty snapshot.
  EXPECT_TRUE(report.snapshot.has_value());
  if (report.snapshot) {
    // As the application stores it and hands it back.
    config.snapshot =
        plugin::SnapshotFromJson(nlohmann::json::parse(ToJson(*report.snapshot).dump()));
  }
  return config;
}

// The tests share one table per server and nothing resets it between them, so a test must leave
// the data as it found it. S() builds a new Server description on each call, but the database
// behind it is the same.
class LiveSourceTest : public ::testing::TestWithParam<Server (*)()> {
 protected:
  Server S() const { return GetParam()(); }
  // Names are written with their schema: with no schemas set, the guard refuses a bare name.
  std::string Table() const { return "shop.sales"; }
};

TEST_P(LiveSourceTest, ReadOnlyLoginPassesEveryCheck) {
  const plugin::TestReport report =
      OpenSource(S(), ConfigFor(S(), "ro_reader", kReaderPassword))->Test(Context());
  for (const plugin::Check& check : report.checks) {
    EXPECT_EQ(check.status, "pass") << check.id << ": " << check.detail << " / " << check.advice;
  }
  EXPECT_TRUE(report.ok);
  ASSERT_TRUE(report.snapshot);
  EXPECT_TRUE(report.snapshot->read_only);
  // The five columns are id, region, amount, sold and email.
  EXPECT_EQ(Checks(report)["found_data"].detail, "1 table · 5 columns");
  ASSERT_EQ(report.snapshot->catalog.tables.size(), 1u);
  const auto& columns = report.snapshot->catalog.tables[0].columns;
  // Index 4 relies on the catalogue keeping the order of CREATE TABLE.
  EXPECT_TRUE(columns[4].personal);  // email
  const nlohmann::json& samples = report.snapshot->extra["samples"];
  EXPECT_FALSE(samples.contains("shop.sales.email"));
  EXPECT_EQ(report.snapshot->extra["available"].size(), 1u);
}

// A failed read_only check does not end the test run: the later checks still run and a snapshot is
// still made, with read_only false in it. Query later refuses on that flag, even for a plain
// SELECT 1.
TEST_P(LiveSourceTest, OwnerFailsReadOnlyYetGetsASnapshotThatRefusesQueries) {
  plugin::Config config = ConfigFor(S(), "shop_owner", "Ow-pw!9x");
  const plugin::TestReport report = OpenSource(S(), config)->Test(Context());
  const auto checks = Checks(report);
  EXPECT_EQ(checks.at("read_only").status, "fail");
  EXPECT_TRUE(absl::StartsWith(checks.at("read_only").detail, "The account can change data: "))
      << checks.at("read_only").detail;
  // Only a skip is ruled out, so this test does not depend on how the server's version is rated.
  EXPECT_NE(checks.at("version").status, "skip");
  EXPECT_EQ(checks.at("found_data").status, "pass");
  EXPECT_FALSE(report.ok);
  ASSERT_TRUE(report.snapshot);
  EXPECT_FALSE(report.snapshot->read_only);

  // The snapshot has to be in the config before the source is opened again; without it Query would
  // throw NotTestedError and never get as far as the read-only refusal.
  config = Tested(S(), config);
  auto source = OpenSource(S(), config);
  EXPECT_THROW(source->Query(Context(), "SELECT 1", {}), plugin::NotReadOnlyError);
}

TEST_P(LiveSourceTest, NothingListeningFailsReached) {
  plugin::Config config = ConfigFor(S(), "ro_reader", kReaderPassword);
  config.settings["port"] = "1";  // nothing listens on tcpmux here
  const plugin::TestReport report = OpenSource(S(), config)->Test(Context());
  const auto checks = Checks(report);
  EXPECT_EQ(checks.at("reached").status, "fail");
  EXPECT_EQ(checks.at("reached").detail,
            "Nothing answered at that address and port (connection refused)");
  // A step that depends on a failed one is skipped, not failed.
  EXPECT_EQ(checks.at("found_data").status, "skip");
}

TEST_P(LiveSourceTest, ChosenTablesThatDoNotExist) {
  const plugin::TestReport report =
      OpenSource(S(), ConfigFor(S(), "ro_reader", kReaderPassword, {{"tables", "Nope, gone"}}))
          ->Test(Context());
  // The missing names are reported in lower case: "Nope, gone" comes back as "nope, gone".
  EXPECT_EQ(Checks(report).at("found_data").detail,
            "None of the chosen tables were found (nope, gone)");
  EXPECT_FALSE(report.snapshot);
}

// The gates are met one after another: first the source must have been tested, then the guard
// judges the SQL, then the cost check weighs the estimate. Each part below passes the earlier
// gates so that the refusal can only come from the one it is about.
TEST_P(LiveSourceTest, QueriesPassTheGatesInOrder) {
  plugin::Config untested = ConfigFor(S(), "ro_reader", kReaderPassword);
  EXPECT_THROW(OpenSource(S(), untested)->Query(Context(), "SELECT 1", {}), plugin::NotTestedError);

  plugin::Config config = Tested(S(), untested);
  auto source = OpenSource(S(), config);
  // Ordered by name the groups are East, North and South, so a limit of 2 drops South and has to
  // set truncated.
  const plugin::Result result =
      source->Query(Context(),
                    "SELECT region, SUM(amount) AS total, MIN(sold) AS first FROM " + Table() +
                        " GROUP BY region ORDER BY region",
                    {.max_rows = 2});
  ASSERT_EQ(result.rows.size(), 2u);
  EXPECT_TRUE(result.truncated);
  EXPECT_EQ(result.notes.back(), "Only the first 2 rows are shown.");
  EXPECT_EQ(result.rows[0][0], "East");
  // East holds the ids with id % 3 = 2. The smallest day offset among them is 2, from id 2, and
  // two days after 1 January is the 3rd.
  EXPECT_EQ(result.rows[0][2], "2026-01-03");
  EXPECT_EQ(result.columns[1].kind, "number");
  EXPECT_GE(result.estimated_rows, 0);

  // EXPECT_THROW would not give access to the exception, whose stage and rule are compared here.
  // ADD_FAILURE covers the case where nothing is thrown.
  try {
    source->Query(Context(), "DELETE FROM " + Table(), {});
    ADD_FAILURE() << "the guard let a change through";
  } catch (const plugin::Refused& refused) {
    EXPECT_EQ(refused.stage(), "guard");
    EXPECT_FALSE(refused.rule().empty());
  }

  // The copy keeps the snapshot, so only the limit differs: 100 rows allowed against a table of
  // 3000 that the query reads without a filter.
  plugin::Config tight = config;
  tight.settings["full_scan_row_limit"] = "100";
  try {
    OpenSource(S(), tight)->Query(Context(), "SELECT * FROM " + Table(), {});
    ADD_FAILURE() << "the cost check let a full scan through";
  } catch (const plugin::Refused& refused) {
    EXPECT_EQ(refused.stage(), "cost");
    EXPECT_EQ(refused.rule(), "cost");
    EXPECT_TRUE(absl::StrContains(refused.reason(), "this would read all of")) << refused.reason();
  }

  EXPECT_THROW(source->Sample(Context(), "shop.sales", "email", 5), plugin::PersonalColumnError);
  // A count of 0 does not mean no values: all three regions come back.
  EXPECT_EQ(source->Sample(Context(), "shop.sales", "region", 0).size(), 3u);
  EXPECT_EQ(source->GetHealth(Context()).status, "healthy");
  // These are the major versions of the fixture's servers, so moving the fixture to another major
  // version means changing them here.
  EXPECT_EQ(source->GetDialect().major, S().kind == "postgres" ? 15 : 10);
}

// The PostgreSQL fixture trusts every local login, so only MariaDB checks passwords.
TEST(LiveMariaDBTest, WrongPasswordIsMasked) {
  const Server maria = Maria();
  const std::string password = "Wr0ng-pw-7";
  const plugin::TestReport report =
      OpenSource(maria, ConfigFor(maria, "ro_reader", password))->Test(Context());
  const auto checks = Checks(report);
  // The server answers, so reached passes and the refusal belongs to signed_in alone.
  EXPECT_EQ(checks.at("reached").status, "pass");
  EXPECT_EQ(checks.at("signed_in").status, "fail");
  EXPECT_TRUE(absl::StartsWith(checks.at("signed_in").advice, "Check the user name and password"));
  EXPECT_EQ(checks.at("read_only").status, "skip");
  EXPECT_EQ(checks.at("read_only").detail, "Not checked: fix the step above first.");
  for (const plugin::Check& check : report.checks) {
    EXPECT_FALSE(absl::StrContains(check.detail, password)) << check.detail;
  }
  EXPECT_FALSE(report.snapshot);
}

TEST_P(LiveSourceTest, KeptCatalogueAndSamplesForTheModel) {
  plugin::Config config = Tested(S(), ConfigFor(S(), "ro_reader", kReaderPassword));
  auto opened = OpenSource(S(), config);
  // The reference points into the object that opened owns, so opened has to stay alive as long as
  // source is used. A cast to the wrong type throws std::bad_cast.
  const auto& source = dynamic_cast<const LiveSource&>(*opened);
  const auto tables = source.ModelCatalog();
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(tables[0].ref, "shop.sales");
  EXPECT_EQ(tables[0].primary_key, std::vector<std::string>{"id"});
  EXPECT_EQ(source.KeptCatalog().tables[0].columns.size(), 5u);
  // Only columns with a known distinct estimate are sampled; MariaDB keeps none for a column
  // without an index.
  if (S().kind == "postgres") {
    ASSERT_TRUE(source.CachedSamples().contains("shop.sales.region"));
    EXPECT_EQ(source.CachedSamples().at("shop.sales.region").size(), 3u);
  }

  // A column marked personal after the test is no longer offered.
  config.personal["shop.sales.region"] = true;
  // The mark must take effect on opening, without a new test: the config still carries the old
  // snapshot, which on PostgreSQL has samples of region in it.
  auto marked = OpenSource(S(), config);
  EXPECT_FALSE(
      dynamic_cast<const LiveSource&>(*marked).CachedSamples().contains("shop.sales.region"));
  EXPECT_THROW(marked->Sample(Context(), "shop.sales", "region", 5), plugin::PersonalColumnError);
}

// Each TEST_P runs once per engine with the kind as its suffix, as in
// Servers/LiveSourceTest.QueriesPassTheGatesInOrder/mariadb. GoogleTest requires the suffixes to
// be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Servers, LiveSourceTest, ::testing::Values(&Pg, &Maria),
                         [](const auto& info) { return info.param().kind; });

}  // namespace
}  // namespace ks::plugins::live
