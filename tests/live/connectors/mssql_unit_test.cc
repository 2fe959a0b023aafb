// The SQL Server connector over a scripted server: sessions and their clean-up, the plan check
// before a query, the row cap, the transaction-count check, samples, plan estimates and the
// classification of the server's numbered errors.
#include <absl/strings/match.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "base/errors.h"
#include "base/strings.h"
#include "live/connectors/errors.h"
#include "live/connectors/mssql.h"
#include "live/connectors/mssql_fake.h"
#include "live/connectors/mssql_session.h"

namespace ks::live::connectors {
namespace {

using testing::CannedResult;
using testing::MssqlFakeDriver;
using testing::MssqlScript;

// Drives the SQL Server connector over a scripted driver that answers with canned plans, result
// sets and failures and records the statements it was sent. Small helpers build the showplan XML
// and the rows, and the fixture loads a script under which a plain query succeeds. A test then
// changes one piece of that script, calls the connector, and checks the result or exception
// together with the recorded order of statements. Fixture and driver share one script object, so a
// change made after opening still reaches the connector. The describing and opening tests at the
// end need no script.
std::string PlanOf(std::string_view statements) {
  std::string xml =
      "<ShowPlanXML xmlns=\"http://schemas.microsoft.com/sqlserver/2004/07/showplan\">"
      "<BatchSequence><Batch><Statements>";
  absl::StrAppend(&xml, ToAbsl(statements), "</Statements></Batch></BatchSequence></ShowPlanXML>");
  return xml;
}

// The fixed cost of 0.5 lets a test tell a sum from a single reading: two statements must come to
// 1.0.
std::string Stmt(std::string_view type, std::string_view inner = "") {
  return ks::StrCat("<StmtSimple StatementType=\"", type, "\" StatementSubTreeCost=\"0.5\">", inner,
                    "</StmtSimple>");
}

// One document holding one SELECT, the shape the connector agrees to run.
const std::string kSelectPlan = PlanOf(Stmt("SELECT"));

// Ids run from 0 to count - 1. A count of 0 still leaves the column in place, which is an empty
// result set and not the same as having no result set.
CannedResult Rows(int count) {
  CannedResult result{.columns = {{"id", "INT"}}};
  for (int i = 0; i < count; ++i) result.rows.push_back({int64_t{i}});
  return result;
}

// Canned answer to the connector's SELECT @@TRANCOUNT. A count of 1 means that only the
// transaction the connector opened itself is still there.
CannedResult TranCount(int64_t count) { return {.columns = {{"", "INT"}}, .rows = {{count}}}; }

class MssqlUnitTest : public ::testing::Test {
 protected:
  MssqlUnitTest() {
    // These three entries are the least a successful query needs: a plan that shows a single
    // SELECT, rows for the statement, and an unchanged transaction count. Results are looked up by
    // a piece of the statement text, so "FROM t" also answers the statement once the row cap
    // stands in front of it.
    script_->plans = {kSelectPlan};
    script_->results["FROM t"] = Rows(3);
    script_->results["@@TRANCOUNT"] = TranCount(1);
  }

  // User and password are both filled in because opening refuses a login without a password. Calls
  // within a test make separate connectors that still share the one script and its record.
  std::unique_ptr<Connector> Open(Limits limits = {}, bool read_uncommitted = false) {
    Config cfg{.engine = "mssql", .host = "db", .port = 1433, .user = "sa", .password = "pw"};
    cfg.limits = limits;
    cfg.read_uncommitted = read_uncommitted;
    return OpenMssqlOver(std::make_unique<MssqlFakeDriver>(script_), cfg);
  }

  // Copies the record under the script's lock, so that the caller can walk through it without
  // holding the lock.
  std::vector<std::string> Statements() {
    std::lock_guard<std::mutex> lock(script_->mu);
    return script_->statements;
  }
  // Matches part of a statement, so a fragment must be specific: "SET ROWCOUNT" alone would also
  // match the session batch, which ends in SET ROWCOUNT 0.
  bool Ran(std::string_view fragment) {
    const auto all = Statements();
    return std::any_of(all.begin(), all.end(), [&](const std::string& s) {
      return absl::StrContains(s, ToAbsl(fragment));
    });
  }
  // The failure stays in force until the test clears the map. A second call with the same fragment
  // replaces the first failure.
  void FailOn(std::string fragment, std::exception_ptr failure) {
    script_->failures[std::move(fragment)] = std::move(failure);
  }

  std::shared_ptr<MssqlScript> script_ = std::make_shared<MssqlScript>();
};

// The lock timeout follows the query limit only when that is short: 3 seconds gives 3000 ms, while
// the default of 30 seconds gives 5000 ms.
TEST_F(MssqlUnitTest, SessionBatchAndResetBatch) {
  const struct {
    Limits limits;
    bool read_uncommitted;
    std::string_view first;
  } cases[] = {
      {{.query_timeout = absl::Seconds(3)},
       false,
       "SET LOCK_TIMEOUT 3000;SET TRANSACTION ISOLATION LEVEL READ COMMITTED;"},
      {{}, false, "SET LOCK_TIMEOUT 5000;SET TRANSACTION ISOLATION LEVEL READ COMMITTED;"},
      {{}, true, "SET LOCK_TIMEOUT 5000;SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED;"},
  };
  for (const auto& c : cases) {
    // The cases share one record. Without this, front() would still be the first case's session
    // batch.
    script_->statements.clear();
    auto connector = Open(c.limits, c.read_uncommitted);
    connector->Query(Context(), "SELECT id FROM t", false);
    const auto all = Statements();
    ASSERT_FALSE(all.empty());
    EXPECT_TRUE(all.front().starts_with(c.first)) << all.front();
    // A zero query timeout means unset and counts as 30 seconds, so the expected batch is built
    // from that value.
    EXPECT_EQ(all.front(), MssqlSessionBatch(c.limits.query_timeout == absl::ZeroDuration()
                                                 ? absl::Seconds(30)
                                                 : c.limits.query_timeout,
                                             c.read_uncommitted));
    EXPECT_EQ(all.back(), kMssqlResetBatch);
  }
  // The loop compares the batch with the function's own output beyond its first two settings. Only
  // this literal pins the settings that follow the isolation level.
  EXPECT_EQ(
      MssqlSessionBatch(absl::Seconds(3), false),
      "SET LOCK_TIMEOUT 3000;SET TRANSACTION ISOLATION LEVEL READ COMMITTED;SET "
      "DEADLOCK_PRIORITY LOW;SET IMPLICIT_TRANSACTIONS OFF;SET XACT_ABORT OFF;SET ROWCOUNT 0");
}

TEST_F(MssqlUnitTest, QueryRunsInOrderBehindTheRowCap) {
  auto connector = Open();
  const Result result = connector->Query(Context(), "SELECT id FROM t", true);
  // The cap is the limit of 5000 rows plus one; the extra row is how a cut result can be told from
  // one that ends exactly at 5000. The returned text is the statement as it was sent, cap
  // included.
  EXPECT_EQ(result.sql, "SET ROWCOUNT 5001;\nSELECT id FROM t");
  EXPECT_EQ(result.rows.size(), 3u);
  // The order matters. With SHOWPLAN_XML on, the server compiles the statement and returns its
  // plan without running it, and that setting has to be sent in a batch of its own. Only after
  // plan mode is off again does the statement run, inside a transaction that is counted, rolled
  // back and followed by the reset batch. The rollback is conditional because ROLLBACK with no
  // open transaction is itself an error.
  EXPECT_EQ(Statements(), (std::vector<std::string>{
                              MssqlSessionBatch(absl::Seconds(30), false),
                              "SET SHOWPLAN_XML ON",
                              "SELECT id FROM t",
                              "SET SHOWPLAN_XML OFF",
                              "BEGIN TRANSACTION",
                              "SET ROWCOUNT 5001;\nSELECT id FROM t",
                              "SELECT @@TRANCOUNT",
                              "IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION",
                              std::string(kMssqlResetBatch),
                          }));
}

TEST_F(MssqlUnitTest, QueryKeepsMaxRowsAndSaysTruncated) {
  // The script holds 1000 rows more than the limit, so the result must be cut and must say so.
  script_->results["FROM t"] = Rows(6000);
  const Result result = Open()->Query(Context(), "SELECT id FROM t", false);
  EXPECT_EQ(result.rows.size(), 5000u);
  EXPECT_TRUE(result.truncated);
}

// The verdict rests on the statement types in the plan, not on the query text, which is the same
// in these cases. Statements are counted across the whole answer: two in one document and one in
// each of two documents are refused alike. A plan with no statement is refused too.
TEST_F(MssqlUnitTest, QueryRunsOnlyASingleSelect) {
  const struct {
    std::vector<std::string> plans;
    std::string refusal;  // "" runs
  } cases[] = {
      {{PlanOf(Stmt("SELECT WITHOUT QUERY"))}, ""},
      {{PlanOf(Stmt("SELECT") + Stmt("SELECT"))}, "2 statements (SELECT, SELECT)"},
      {{kSelectPlan, kSelectPlan}, "2 statements (SELECT, SELECT)"},
      {{PlanOf(Stmt("UPDATE"))}, "one UPDATE statement"},
      {{}, "no statement"},
  };
  for (const auto& c : cases) {
    // The checks after the refusal look through the whole record, so statements from an earlier
    // case must be gone.
    script_->statements.clear();
    script_->plans = c.plans;
    auto connector = Open();
    if (c.refusal.empty()) {
      EXPECT_NO_THROW(connector->Query(Context(), "SELECT 1 FROM t", false));
      continue;
    }
    try {
      connector->Query(Context(), "SELECT 1 FROM t", false);
      ADD_FAILURE() << c.refusal;
    } catch (const ReadOnlyError& e) {
      EXPECT_EQ(e.what(), ks::StrCat(kReadOnlyText, ": SQL Server reads this batch as ", c.refusal,
                                     ", not a single SELECT; nothing was run"));
    }
    // The query text does appear in the record, since it was sent to get the plan. The row cap of
    // 5001 and the opened transaction belong to the real run only, so their absence shows that
    // nothing ran.
    EXPECT_FALSE(Ran("SET ROWCOUNT 5001")) << c.refusal;
    EXPECT_FALSE(Ran("BEGIN TRANSACTION")) << c.refusal;
  }
}

TEST_F(MssqlUnitTest, QueryFailsWhenTheTransactionCountChanged) {
  // The connector expects 1. A count of 0 means the statement ended the transaction around it, and
  // 2 means it opened another; both must fail the query although its rows had arrived.
  for (int64_t count : {0, 2}) {
    script_->results["@@TRANCOUNT"] = TranCount(count);
    try {
      Open()->Query(Context(), "SELECT id FROM t", false);
      ADD_FAILURE() << count;
    } catch (const ReadOnlyError& e) {
      EXPECT_TRUE(absl::StrContains(e.what(), absl::StrCat("(@@TRANCOUNT ", count, ")")))
          << e.what();
    }
  }
}

TEST_F(MssqlUnitTest, QueryWithoutResultSetIsNotAQuery) {
  // With no columns there is no result set at all, unlike an empty one, which would still name its
  // columns.
  script_->results["FROM t"] = CannedResult{};
  EXPECT_THROW(Open()->Query(Context(), "SELECT id FROM t", false), NotQueryError);
}

// A connection that may still be in plan mode would answer the next query with a plan instead of
// rows. It must be dropped, not reset and used again.
TEST_F(MssqlUnitTest, FailedShowplanOffDiscardsTheConnection) {
  script_->plans = {"<ShowPlanXML><BatchSequence>"};  // cut: the query fails after the plan
  FailOn("SHOWPLAN_XML OFF", std::make_exception_ptr(MssqlServerError("lost", 0)));
  auto connector = Open();
  EXPECT_ANY_THROW(connector->Query(Context(), "SELECT id FROM t", false));
  // The reset batch is what ends a session that will be reused, so it must be absent here.
  EXPECT_FALSE(Ran(std::string(kMssqlResetBatch)));
  script_->failures.clear();
  script_->plans = {kSelectPlan};
  connector->Query(Context(), "SELECT id FROM t", false);
  // The second query succeeds on a new connection, which makes two in total.
  EXPECT_EQ(script_->connections, 2);
}

// The counterpart to the dropped connection: when the plan request fails but plan mode can be
// switched off, the session is sound and is kept.
TEST_F(MssqlUnitTest, RejectedPlanRequestStillSwitchesPlanModeOff) {
  FailOn("SELECT nonsense", std::make_exception_ptr(MssqlServerError("Incorrect syntax", 102)));
  auto connector = Open();
  EXPECT_THROW(connector->Query(Context(), "SELECT nonsense", false), MssqlServerError);
  const auto all = Statements();
  ASSERT_GE(all.size(), 2u);
  // The last two statements are the clean-up, in this order: plan mode off, then the reset batch.
  EXPECT_EQ(all[all.size() - 2], "SET SHOWPLAN_XML OFF");
  EXPECT_EQ(all.back(), kMssqlResetBatch);
  script_->failures.clear();
  connector->Query(Context(), "SELECT id FROM t", false);
  // Still one connection, so the second query ran on the one that had seen the syntax error.
  EXPECT_EQ(script_->connections, 1);
}

TEST_F(MssqlUnitTest, ServerErrorsAreClassified) {
  // The failure is placed on the connector's own BEGIN TRANSACTION, so classification must cover
  // its housekeeping statements as well as the caller's query.
  FailOn("BEGIN TRANSACTION",
         std::make_exception_ptr(MssqlServerError("Lock request time out period exceeded.", 1222)));
  try {
    Open()->Query(Context(), "SELECT id FROM t", false);
    ADD_FAILURE();
  } catch (const TimeoutError& e) {
    EXPECT_EQ(e.what(), ks::StrCat(kTimeoutText,
                                   " (waited too long for a lock: Lock request "
                                   "time out period exceeded.)"));
  }
  const struct {
    int number;
    std::string text;
    // Points to the matching instance of Is, so that one table can test for different exception
    // types.
    bool (*is)(const std::exception&);
  } cases[] = {
      {229, "The SELECT permission was denied on the object 'T'", &Is<PermissionError>},
      {916, "The server principal is not able to access the database", &Is<PermissionError>},
      {3906, "Failed to update database because the database is read-only.", &Is<ReadOnlyError>},
      {208, "Invalid object name 'x'.", &Is<MssqlServerError>},
  };
  for (const auto& c : cases) {
    const auto classified =
        ClassifyMssql(Context(), std::make_exception_ptr(MssqlServerError(c.text, c.number)));
    try {
      std::rethrow_exception(classified);
    } catch (const std::exception& e) {
      EXPECT_TRUE(c.is(e)) << c.number << ": " << e.what();
      // The classified error must answer to its new kind and still to MssqlServerError, so a
      // caller can reach the server's own error. Number 208 gets no special kind and stays a plain
      // server error.
      EXPECT_TRUE(Is<MssqlServerError>(e)) << c.number;
    }
  }
  // A null exception pointer stands for no error and must come back as null.
  EXPECT_EQ(ClassifyMssql(Context(), nullptr), nullptr);
}

// Two documents, one for each statement, become one estimate: costs 0.5 + 0.5 = 1.0 and rows 2000
// + 30 = 2030.
TEST_F(MssqlUnitTest, ExplainSumsThePlanDocuments) {
  const std::string scan =
      "<QueryPlan><RelOp PhysicalOp=\"Table Scan\" TableCardinality=\"2000\"><Object "
      "Schema=\"[dbo]\" Table=\"[A]\"/></RelOp></QueryPlan>";
  // A clustered index holds the table's rows themselves, so scanning it reads the whole table and
  // counts as a full scan like a Table Scan.
  const std::string seek =
      "<QueryPlan><RelOp PhysicalOp=\"Clustered Index Scan\" TableCardinality=\"30\"><Object "
      "Schema=\"[dbo]\" Table=\"[B]\"/></RelOp></QueryPlan>";
  script_->plans = {PlanOf(Stmt("SELECT", scan)), PlanOf(Stmt("SELECT", seek))};
  const PlanEstimate estimate = Open()->Explain(Context(), "SELECT * FROM A; SELECT * FROM B");
  EXPECT_DOUBLE_EQ(estimate.cost, 1.0);
  EXPECT_EQ(estimate.rows_read, 2030);
  ASSERT_EQ(estimate.full_scans.size(), 2u);
  // The plan writes names in brackets; the estimate joins schema and table without them.
  EXPECT_EQ(estimate.full_scans[0].object, "dbo.A");
  EXPECT_EQ(estimate.full_scans[1].object, "dbo.B");
  EXPECT_EQ(Statements().front(), MssqlSessionBatch(absl::Seconds(10), false));
  // Explaining needs no transaction, since the statements are compiled and not run.
  EXPECT_FALSE(Ran("BEGIN TRANSACTION"));

  // An answer without any document must raise an error, not pass as an estimate of zero.
  script_->plans = {};
  try {
    Open()->Explain(Context(), "SELECT 1");
    ADD_FAILURE();
  } catch (const Internal& e) {
    EXPECT_STREQ(e.what(), "unreadable plan: SQL Server returned no showplan");
  }
}

TEST_F(MssqlUnitTest, SampleQuotesNamesAndReadsInATransaction) {
  // The null row checks that a missing value is dropped from the sample and not returned as text.
  script_->results["GROUP BY v"] = {
      .columns = {{"v", "NVARCHAR"}},
      .rows = {{std::string("b")}, {std::string("a")}, {std::monostate{}}}};
  const auto values = Open()->Sample(Context(), "Sales", "Or]ders", "Region", 25);
  // "b" comes before "a" because the server's order, most frequent first, is kept and not sorted
  // again.
  EXPECT_EQ(values, (std::vector<std::string>{"b", "a"}));
  const auto all = Statements();
  EXPECT_EQ(all[1], "BEGIN TRANSACTION");
  // A closing bracket inside a name is doubled, so Or]ders becomes [Or]]ders] and cannot end the
  // quoting early. The inner TOP bounds the rows that are grouped, while the outer one is the
  // caller's limit of 25.
  EXPECT_EQ(all[2],
            "SELECT TOP (25) v FROM (SELECT TOP (10000) CAST([Region] AS nvarchar(4000)) AS v "
            "FROM [Sales].[Or]]ders] WHERE [Region] IS NOT NULL) s\n\t\tGROUP BY v ORDER BY "
            "COUNT(*) DESC, v");
}

// The count is always the true one, but the list of kinds is shortened: six kinds show the first
// four and then dots.
TEST(MssqlDescribeTest, DescribeStatements) {
  const struct {
    std::vector<std::string> kinds;
    std::string want;
  } cases[] = {
      {{}, "no statement"},
      {{"INSERT"}, "one INSERT statement"},
      {{"SELECT", "SELECT"}, "2 statements (SELECT, SELECT)"},
      {{"A", "B", "C", "D", "E", "F"}, "6 statements (A, B, C, D, ...)"},
  };
  for (const auto& c : cases) EXPECT_EQ(DescribeStatements(c.kinds), c.want);
}

TEST(MssqlOpenTest, OpeningChecksTheSignInAndParameters) {
  // The password is left out on purpose, to reach the first refusal.
  Config cfg{.engine = "mssql", .host = "db", .port = 1433, .user = "sa"};
  try {
    Open(cfg);
    ADD_FAILURE();
  } catch (const InvalidArgument& e) {
    EXPECT_STREQ(e.what(), "a SQL Server login needs a password");
  }
  cfg.password = "pw";
  cfg.params = {{"Encrypt", "strict"}};
  EXPECT_THROW(Open(cfg), InvalidArgument);
  // Uid would name a second login beside cfg.user, so it is refused as a parameter.
  cfg.params = {{"Uid", "other"}};
  EXPECT_THROW(Open(cfg), InvalidArgument);
}

}  // namespace
}  // namespace ks::live::connectors
