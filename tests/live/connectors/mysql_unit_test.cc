// The MySQL and MariaDB connector without a server: client options, the texts it builds, and
// its sessions over a scripted driver.
#include <absl/strings/match.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "base/errors.h"
#include "live/connectors/errors.h"
#include "live/connectors/fake_driver.h"
#include "live/connectors/mysql.h"

namespace ks::live::connectors {
namespace {

// Leaves the limits at their defaults unless a test passes its own. The session tests below rely
// on this, because their expected statements carry a 30 second limit that no test sets.
Config BaseConfig(std::map<std::string, std::string> params = {}, Limits limits = {}) {
  Config cfg;
  cfg.engine = "mysql";
  cfg.host = "db.example";
  cfg.port = 3306;
  cfg.user = "reader";
  cfg.params = std::move(params);
  cfg.limits = limits;
  return cfg;
}

// Compares whole elements, so a test that looks for a SET statement pins its full text, including
// the quoting and the number.
bool Has(const std::vector<std::string>& list, std::string_view item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

TEST(MySqlOptionsTest, TlsIsVerifiedUnlessChosen) {
  const struct {
    std::map<std::string, std::string> params;
    // The first row has no tls parameter at all, so verification is what a config gets by saying
    // nothing. Every weaker mode has to be named.
    MyTls want;
  } cases[] = {
      {{}, MyTls::kVerified},
      {{{"tls", "true"}}, MyTls::kVerified},
      {{{"tls", "skip-verify"}}, MyTls::kSkipVerify},
      {{{"tls", "preferred"}}, MyTls::kPreferred},
      {{{"tls", "false"}}, MyTls::kOff},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MySqlOptions(BaseConfig(c.params)).tls, c.want)
        << (c.params.empty() ? "none" : c.params.begin()->second);
  }
  // An unknown value throws instead of falling back to some mode, so a typing error cannot quietly
  // change how the connection is protected.
  EXPECT_THROW(MySqlOptions(BaseConfig({{"tls", "maybe"}})), InvalidArgument);
}

TEST(MySqlOptionsTest, ParametersBecomeSessionVariablesSafely) {
  // Each parameter takes its own path: charset fills a field of the options, while the others
  // become SET SESSION statements in init.
  const MyOptions o = MySqlOptions(BaseConfig({{"charset", "latin1"},
                                               {"lock_wait_timeout", "100"},
                                               {"time_zone", "+00:00"},
                                               {"wait_timeout", "600"},
                                               {"comment", "it's a \\ test"}}));
  EXPECT_EQ(o.charset, "latin1");
  // The config asks for 100, yet 5 is expected: the connector's own bound on lock waits wins over
  // the parameter.
  EXPECT_TRUE(Has(o.init, "SET SESSION lock_wait_timeout = 5"));
  EXPECT_TRUE(Has(o.init, "SET SESSION innodb_lock_wait_timeout = 5"));
  EXPECT_TRUE(Has(o.init, "SET SESSION time_zone = '+00:00'"));
  // A numeric value is written bare, while the time zone above is quoted as text.
  EXPECT_TRUE(Has(o.init, "SET SESSION wait_timeout = 600"));
  // The value holds one quote and one backslash, and each comes out doubled in the SQL. The four
  // backslashes here are two once C++ has read the literal.
  EXPECT_TRUE(Has(o.init, "SET SESSION comment = 'it''s a \\\\ test'"));
  // Stops the test on an empty list, since back() on an empty vector is undefined behaviour.
  ASSERT_FALSE(o.init.empty());
  // The sql_mode statement has to come last. With NO_BACKSLASH_ESCAPES the server would read a
  // doubled backslash as two characters, and with ANSI_QUOTES double-quoted text would become an
  // identifier, so neither mode may appear.
  EXPECT_TRUE(absl::StartsWith(o.init.back(), "SET SESSION sql_mode = '"));
  EXPECT_FALSE(absl::StrContains(o.init.back(), "NO_BACKSLASH_ESCAPES"));
  EXPECT_FALSE(absl::StrContains(o.init.back(), "ANSI_QUOTES"));
  EXPECT_EQ(MySqlOptions(BaseConfig()).charset, "utf8mb4");
  EXPECT_EQ(MySqlOptions(BaseConfig()).attributes.count("program_name"), 1u);

  // A parameter name goes into the SET statement as it stands, where quoting cannot help as it
  // does for values. Names with a space, a semicolon, a backtick or no characters are therefore
  // refused.
  for (const char* bad : {"a b", "x=1;DROP", "`k`", ""}) {
    EXPECT_THROW(MySqlOptions(BaseConfig({{bad, "1"}})), InvalidArgument) << bad;
  }
}

TEST(MySqlOptionsTest, ReadTimeoutFollowsQueryTimeout) {
  const struct {
    absl::Duration query;
    absl::Duration read;
  } cases[] = {
      {absl::Seconds(30), absl::Seconds(60)},
      {absl::Seconds(5), absl::Seconds(40)},
      {absl::Seconds(10), absl::Seconds(40)},
      {absl::Seconds(120), absl::Seconds(150)},
  };
  // The rows fit a read timeout of the query timeout, raised to at least 10 seconds, plus 30. For
  // 5 seconds that gives 10 + 30 = 40, the same as for 10. The socket thus outlasts the server's
  // own limit, which gets to report first.
  for (const auto& c : cases) {
    Limits limits;
    limits.query_timeout = c.query;
    EXPECT_EQ(MySqlOptions(BaseConfig({}, limits)).read_timeout, c.read) << c.query;
  }
}

TEST(MySqlTextsTest, VersionAndLimits) {
  // The name is found anywhere in the version and in either case. The second text starts with
  // 5.5.5, a prefix MariaDB servers put before their real version, so the leading number cannot
  // decide.
  EXPECT_TRUE(IsMariaDb("10.11.6-MariaDB-log"));
  EXPECT_TRUE(IsMariaDb("5.5.5-10.11.6-mariadb"));
  EXPECT_FALSE(IsMariaDb("8.0.36"));

  const struct {
    absl::Duration d;
    const char* text;
  } seconds[] = {{absl::Seconds(30), "30"},
                 {absl::Milliseconds(1500), "1.5"},
                 {absl::Milliseconds(250), "0.25"},
                 {absl::Milliseconds(1), "0.001"}};
  // MariaDB takes its statement limit in seconds with a fraction, so 250 ms becomes 0.25, with no
  // trailing zeros.
  for (const auto& c : seconds) EXPECT_EQ(MariaSeconds(c.d), c.text);

  const struct {
    bool mariadb;
    absl::Duration limit;
    const char* want;
  } limits[] = {
      {true, absl::Seconds(30),
       "SET SESSION max_statement_time = 30, lock_wait_timeout = 5, innodb_lock_wait_timeout = 5"},
      {false, absl::Seconds(30),
       "SET SESSION max_execution_time = 30000, lock_wait_timeout = 5, "
       "innodb_lock_wait_timeout = 5"},
      {true, absl::Milliseconds(500),
       "SET SESSION max_statement_time = 0.5, lock_wait_timeout = 1, "
       "innodb_lock_wait_timeout = 1"},
      {false, absl::Milliseconds(2500),
       "SET SESSION max_execution_time = 2500, lock_wait_timeout = 2, "
       "innodb_lock_wait_timeout = 2"},
  };
  // MariaDB gets seconds and MySQL milliseconds for the same limit. Lock waits are whole seconds
  // from 1 to 5: 500 ms is raised to 1, 2500 ms is cut to 2 and 30 s is held at 5.
  for (const auto& c : limits) EXPECT_EQ(SessionLimits(c.mariadb, c.limit), c.want);
}

TEST(MySqlClassifyTest, ServerErrorsByNumber) {
  const struct {
    const char* text;
    bool timeout, read_only, permission;
  } cases[] = {
      {"Error 1969 (70100): Query execution was interrupted (max_statement_time exceeded)", true,
       false, false},
      {"Error 3024 (HY000): maximum statement execution time exceeded", true, false, false},
      {"Error 1792 (25006): Cannot execute statement in a READ ONLY transaction", false, true,
       false},
      {"Error 1142 (42000): INSERT command denied to user", false, false, true},
      {"Error 1146 (42S02): Table 'x' doesn't exist", false, false, false},
  };
  for (const auto& c : cases) {
    // The input is a plain FailedPrecondition, so the kind that comes out can only stem from the
    // error text and the MySQL markers.
    const std::exception_ptr e =
        Classify(Context(), std::make_exception_ptr(FailedPrecondition(c.text)), MySqlMarkers());
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& got) {
      // All three kinds are checked for each row, so a row also proves what the error is not.
      // Error 1146 belongs to none of them.
      EXPECT_EQ(Is<TimeoutError>(got), c.timeout) << c.text;
      EXPECT_EQ(Is<ReadOnlyError>(got), c.read_only) << c.text;
      EXPECT_EQ(Is<PermissionError>(got), c.permission) << c.text;
    }
  }
}

// Over a scripted driver: which statements sessions run, and that their limits do not stay.
class MySqlSessionTest : public ::testing::Test {
 protected:
  // Shared with the fake driver, which is moved into the connector. Keeping a handle here lets a
  // test change the script after Open() and read what was run.
  std::shared_ptr<testing::FakeState> state_ = std::make_shared<testing::FakeState>();
  std::unique_ptr<Connector> Open() {
    // Results are keyed by a fragment of the statement, so this one answers SELECT VERSION(). The
    // MariaDB version decides which variable names the sessions use.
    state_->results["VERSION()"] = {{{"v", "VARCHAR"}}, {{std::string("10.11.6-MariaDB")}}};
    state_->results["CONNECTION_ID()"] = {{{"id", "BIGINT"}}, {{Bytes{"42"}}}};
    return OpenMySqlOver(std::make_unique<testing::FakeDriver>(state_), BaseConfig());
  }
  std::vector<std::string> Statements() {
    // Copies the list under the lock, so the caller compares a snapshot without holding the mutex.
    std::lock_guard<std::mutex> lock(state_->mu);
    return state_->statements;
  }
};

TEST_F(MySqlSessionTest, SampleRunsInReadOnlySessionAndRestoresLimits) {
  auto my = Open();
  // Each name contains a backtick, which has to be doubled inside the quoted identifier; left
  // alone it would end the name early.
  my->Sample(Context(), "sh`op", "or`ders", "st`atus", 3);
  // The order matters: the version picks the spelling of the settings, the tighter 5 second limit
  // is set before the sample runs, and the 30 second limit returns only after the rollback. The
  // inner LIMIT bounds the rows grouped; the outer one keeps the three most frequent values.
  const std::vector<std::string> want = {
      "SELECT VERSION()",
      "SET SESSION tx_read_only = 1, max_statement_time = 30",
      "SET SESSION max_statement_time = 5, lock_wait_timeout = 5, innodb_lock_wait_timeout = 5",
      "SELECT CONNECTION_ID()",
      "START TRANSACTION READ ONLY",
      "SELECT v FROM (SELECT CAST(`st``atus` AS CHAR) AS v FROM `sh``op`.`or``ders` WHERE "
      "`st``atus` IS NOT NULL LIMIT 10000) s\nGROUP BY v ORDER BY COUNT(*) DESC, v LIMIT 3",
      "ROLLBACK",
      "SET SESSION max_statement_time = 30, lock_wait_timeout = 5, innodb_lock_wait_timeout = 5",
  };
  EXPECT_EQ(Statements(), want);
}

TEST_F(MySqlSessionTest, ConnectionThatCannotRestoreIsDiscarded) {
  auto my = Open();
  // The fragment matches only the restoring statement. The opening one also sets 30, but no lock
  // setting follows it there, and the sampling one sets 5.
  state_->failures["max_statement_time = 30, lock"] = "Error 2013 (HY000): Lost connection";
  my->Sample(Context(), "s", "t", "c", 3);
  // With the failure gone the second sample can finish, so the count below reflects only what
  // became of the first connection.
  state_->failures.clear();
  my->Sample(Context(), "s", "t", "c", 3);
  std::lock_guard<std::mutex> lock(state_->mu);
  // Two connects mean that the first connection was not reused. Kept, it would have carried the 5
  // second limit into later work.
  EXPECT_EQ(state_->connects, 2);
}

TEST_F(MySqlSessionTest, AServerWithoutTheJsonPlanSettingStillGivesAPlan) {
  auto my = Open();
  // Replaces the MariaDB version that Open() scripted, so a version read from here on names a
  // MySQL server.
  state_->results["VERSION()"] = {{{"v", "VARCHAR"}}, {{std::string("8.0.36")}}};
  state_->results["DATABASE()"] = {{{"d", "VARCHAR"}}, {{std::string("shop")}}};
  state_->results["EXPLAIN FORMAT=JSON"] = {{{"p", "JSON"}},
                                            {{std::string(R"({"query_block": {}})")}}};
  state_->failures["explain_json_format_version"] =
      "Error 1193 (HY000): Unknown system variable 'explain_json_format_version'";
  EXPECT_NO_THROW(my->Explain(Context(), "SELECT 1"));
  const std::vector<std::string> ran = Statements();
  // The setting must have been tried and the EXPLAIN must still have run, so the unknown variable
  // is tolerated instead of ending the call.
  EXPECT_NE(std::find(ran.begin(), ran.end(), "SET SESSION explain_json_format_version = 2"),
            ran.end());
  EXPECT_NE(std::find(ran.begin(), ran.end(), "EXPLAIN FORMAT=JSON SELECT 1"), ran.end());
}

TEST_F(MySqlSessionTest, QueryAddsRowCapUnlessOwnLimit) {
  auto my = Open();
  // The cap goes on a line of its own, so a line comment at the end of the statement could not
  // swallow it. The last argument tells Query that the statement has its own limit, and then the
  // text stays as given.
  EXPECT_EQ(my->Query(Context(), "SELECT 1", false).sql, "SELECT 1\nLIMIT 5001");
  EXPECT_EQ(my->Query(Context(), "SELECT 1 LIMIT 3", true).sql, "SELECT 1 LIMIT 3");
  EXPECT_EQ(my->engine(), "mysql");
}

}  // namespace
}  // namespace ks::live::connectors
