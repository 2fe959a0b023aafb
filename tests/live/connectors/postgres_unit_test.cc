// The PostgreSQL connector's address and the statements it sends, over a scripted driver.
#include <gtest/gtest.h>

#include "live/connectors/fake_driver.h"
#include "live/connectors/postgres.h"
#include "live/connectors/postgres_internal.h"

namespace ks::live::connectors {
namespace {

using testing::CannedResult;
using testing::FakeDriver;
using testing::FakeState;

Config PgConfig() {
  Config cfg;
  cfg.engine = "postgres";
  cfg.host = "db.example";
  cfg.port = 5432;
  cfg.database = "sales";
  cfg.user = "reader";
  cfg.password = "p@ss:w/rd &x=1";
  cfg.limits = Limits{}.WithDefaults();
  return cfg;
}

TEST(PostgresAddressTest, ParametersSortedWithFixedOnesWinning) {
  // Sessions read-only by default, as a startup setting that comes after any other.
  const std::string kReadOnly = "-c%20default_transaction_read_only%3Don";
  struct Case {
    std::string name;
    std::map<std::string, std::string> params;
    std::string want_query;
  };
  const Case cases[] = {
      {"nothing given: certificate checked",
       {},
       "application_name=kestrane&connect_timeout=10&options=" + kReadOnly +
           "&"
           "sslmode=verify-full"},
      {"explicit choice kept",
       {{"sslmode", "prefer"}},
       "application_name=kestrane&connect_timeout=10&options=" + kReadOnly +
           "&"
           "sslmode=prefer"},
      {"fixed parameters override the form's",
       {{"application_name", "mine"},
        {"default_transaction_read_only", "off"},
        {"connect_timeout", "99"},
        {"sslrootcert", "/etc/ca b.pem"}},
       "application_name=kestrane&connect_timeout=10&options=-c%20default_transaction_read_only%"
       "3Doff%20" +
           kReadOnly + "&sslmode=verify-full&sslrootcert=%2Fetc%2Fca%20b.pem"},
      {"server settings and the form's options go before the read-only one",
       {{"options", "-c search_path=x"}, {"work_mem", "4 MB"}},
       "application_name=kestrane&connect_timeout=10&options=-c%20search_path%3Dx%20-c%20work_mem%"
       "3D4%5C%20MB%20" +
           kReadOnly + "&sslmode=verify-full"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Config cfg = PgConfig();
    cfg.params = c.params;
    EXPECT_EQ(PostgresAddress(cfg),
              "postgres://reader:p%40ss%3Aw%2Frd%20%26x%3D1@db.example:5432/sales?" + c.want_query);
  }
}

TEST(PostgresAddressTest, ConnectTimeoutInWholeSecondsAndIpv6Bracketed) {
  Config cfg = PgConfig();
  cfg.host = "::1";
  cfg.limits.connect_timeout = absl::Milliseconds(2500);
  const std::string address = PostgresAddress(cfg);
  EXPECT_NE(address.find("@[::1]:5432/"), std::string::npos) << address;
  EXPECT_NE(address.find("connect_timeout=2&"), std::string::npos) << address;
}

struct Scripted {
  std::shared_ptr<FakeState> state = std::make_shared<FakeState>();
  std::unique_ptr<pg::Postgres> pg;
  explicit Scripted(Limits limits = {}) {
    Config cfg = PgConfig();
    cfg.limits = limits.WithDefaults();
    pg = std::make_unique<pg::Postgres>(std::make_unique<FakeDriver>(state), cfg);
  }
};

TEST(PostgresStatementsTest, QueryRunsInARolledBackReadOnlyTransactionWithLimits) {
  struct Case {
    std::string name;
    absl::Duration query_timeout;
    bool has_limit;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"defaults",
       absl::ZeroDuration(),
       false,
       {"SET standard_conforming_strings = on", "BEGIN TRANSACTION READ ONLY",
        "SET LOCAL statement_timeout = 30000", "SET LOCAL lock_timeout = 5000",
        "SET LOCAL idle_in_transaction_session_timeout = 40000", "SELECT 1\nLIMIT 5001",
        "ROLLBACK"}},
      {"short limit, own row limit",
       absl::Seconds(2),
       true,
       {"SET standard_conforming_strings = on", "BEGIN TRANSACTION READ ONLY",
        "SET LOCAL statement_timeout = 2000", "SET LOCAL lock_timeout = 2000",
        "SET LOCAL idle_in_transaction_session_timeout = 12000", "SELECT 1", "ROLLBACK"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Limits limits;
    limits.query_timeout = c.query_timeout;
    Scripted s(limits);
    const Result r = s.pg->Query(Context(), "SELECT 1", c.has_limit);
    EXPECT_EQ(s.state->statements, c.want);
    EXPECT_EQ(r.sql, c.want[5]);
  }
}

TEST(PostgresStatementsTest, SampleAndExplainUseTheirOwnLimits) {
  Scripted s;
  s.state->results["count(*)"] =
      CannedResult{{{"v", "TEXT"}}, {{std::string("a")}, {std::monostate()}}, ""};
  EXPECT_EQ(s.pg->Sample(Context(), "public", "we\"ird", "col", 25), std::vector<std::string>{"a"});
  EXPECT_EQ(s.state->statements[2], "SET LOCAL statement_timeout = 5000");
  EXPECT_EQ(s.state->statements[4], "SET LOCAL idle_in_transaction_session_timeout = 15000");
  EXPECT_EQ(s.state->statements[5],
            "SELECT v FROM (SELECT \"col\"::text AS v FROM \"public\".\"we\"\"ird\" WHERE \"col\" "
            "IS NOT NULL LIMIT 10000) s\n\t\tGROUP BY v ORDER BY count(*) DESC, v LIMIT 25");
  EXPECT_EQ(s.state->statements.back(), "ROLLBACK");
}

struct PlanCase {
  std::string name;
  std::string plan;
  int64_t table_size;  // -1: the catalogue does not know the table
  int64_t rows_read;
  std::vector<std::pair<std::string, int64_t>> scans;
  double cost;
};

TEST(PostgresStatementsTest, ExplainWalksThePlan) {
  const PlanCase cases[] = {
      {"index scan only",
       R"([{"Plan": {"Node Type": "Index Scan", "Plan Rows": 42.7, "Total Cost": 8.5}}])",
       0,
       42,
       {},
       8.5},
      {"seq scan of a known table",
       R"([{"Plan": {"Node Type": "Aggregate", "Total Cost": 99, "Plans": [
            {"Node Type": "Seq Scan", "Schema": "public", "Relation Name": "big", "Plan Rows": 5},
            {"Node Type": "Bitmap Heap Scan", "Plan Rows": 10}]}}])",
       1'100'000,
       1'100'010,
       {{"public.big", 1'100'000}},
       99},
      {"seq scan of an unknown table",
       R"([{"Plan": {"Node Type": "Seq Scan", "Schema": "s", "Relation Name": "gone"}}])",
       -1,
       0,
       {{"s.gone", 0}},
       0},
  };
  for (const PlanCase& c : cases) {
    SCOPED_TRACE(c.name);
    Scripted s;
    s.state->results["EXPLAIN"] = CannedResult{{{"QUERY PLAN", "JSON"}}, {{c.plan}}, ""};
    CannedResult size{{{"reltuples", "INT8"}}, {}, ""};
    if (c.table_size >= 0) size.rows.push_back({c.table_size});
    s.state->results["reltuples"] = size;
    const PlanEstimate e = s.pg->Explain(Context(), "SELECT * FROM big");
    EXPECT_EQ(e.rows_read, c.rows_read);
    EXPECT_DOUBLE_EQ(e.cost, c.cost);
    ASSERT_EQ(e.full_scans.size(), c.scans.size());
    for (size_t i = 0; i < c.scans.size(); ++i) {
      EXPECT_EQ(e.full_scans[i].object, c.scans[i].first);
      EXPECT_EQ(e.full_scans[i].rows, c.scans[i].second);
    }
    EXPECT_EQ(s.state->statements[2], "SET LOCAL statement_timeout = 10000");
  }
}

TEST(PostgresStatementsTest, UnreadablePlansAreReported) {
  for (const std::string plan : {"not json", "[]", R"({"Plan": {}})"}) {
    Scripted s;
    s.state->results["EXPLAIN"] = CannedResult{{{"QUERY PLAN", "JSON"}}, {{plan}}, ""};
    try {
      s.pg->Explain(Context(), "SELECT 1");
      ADD_FAILURE() << plan;
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()).rfind("unreadable plan: ", 0), 0u) << e.what();
    }
  }
}

TEST(PostgresStatementsTest, FailedQueryIsClassifiedAndStillRolledBack) {
  Scripted s;
  s.state->failures["UPDATE"] =
      "ERROR: cannot execute UPDATE in a read-only transaction (SQLSTATE 25006)";
  try {
    s.pg->Query(Context(), "UPDATE t SET x = 1", true);
    FAIL() << "ran";
  } catch (const std::exception& e) {
    EXPECT_TRUE(Is<ReadOnlyError>(e)) << e.what();
  }
  EXPECT_EQ(s.state->statements.back(), "ROLLBACK");
}

}  // namespace
}  // namespace ks::live::connectors
