// Oracle's plan estimate on a scripted driver that keeps plan rows by statement id the way
// PLAN_TABLE does: the step kinds, the sizes taken from the dictionary, the errors that leave the
// query to run without the cost check, and calls at the same time reading only their own plan.
#include "live/connectors/oracle_explain.h"

#include <absl/strings/str_format.h>
#include <gtest/gtest.h>
#include <re2/re2.h>

#include <condition_variable>
#include <functional>
#include <thread>

#include "base/errors.h"
#include "fake_driver.h"
#include "live/connectors/oracle.h"

namespace ks::live::connectors {
namespace {

using testing::Canned;
using testing::CannedResult;
using testing::FakeDriver;
using testing::FakeState;

// The options decide as much as the operation: INDEX with FULL SCAN is a full index scan, while
// INDEX with FULL SCAN (MIN/MAX) is merely counted, so matching on a prefix of the options would
// sort it wrongly. In the estimates tested below, kCounted adds a step's rows to rows_read without
// naming a full scan, and kNotCounted adds nothing.
TEST(OraPlanStepOf, SortsStepsByHowTheyRead) {
  const struct {
    std::string operation, options;
    OraPlanStep want;
  } cases[] = {
      {"TABLE ACCESS", "FULL", OraPlanStep::kFullTableScan},
      {"TABLE ACCESS", "STORAGE FULL", OraPlanStep::kFullTableScan},
      {"MAT_VIEW ACCESS", "FULL", OraPlanStep::kFullTableScan},
      {"INDEX", "FAST FULL SCAN", OraPlanStep::kFullIndexScan},
      {"INDEX", "FULL SCAN", OraPlanStep::kFullIndexScan},
      {"INDEX", "FULL SCAN (MIN/MAX)", OraPlanStep::kCounted},
      {"INDEX", "RANGE SCAN", OraPlanStep::kCounted},
      {"INDEX", "UNIQUE SCAN", OraPlanStep::kCounted},
      {"TABLE ACCESS", "SAMPLE", OraPlanStep::kCounted},
      {"TABLE ACCESS", "BY ROWID RANGE", OraPlanStep::kCounted},
      {"TABLE ACCESS", "BY INDEX ROWID BATCHED", OraPlanStep::kNotCounted},
      {"HASH JOIN", "", OraPlanStep::kNotCounted},
      {"BITMAP INDEX", "FULL SCAN", OraPlanStep::kNotCounted},
      {"table access", "FULL", OraPlanStep::kNotCounted},  // names compared exactly
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OraPlanStepOf(c.operation, c.options), c.want) << c.operation << " " << c.options;
  }
}

TEST(NewPlanStatementId, IsFreshRandomHexEveryTime) {
  const std::string a = NewPlanStatementId();
  // The id is written into the EXPLAIN PLAN text between quotes, not bound, so its alphabet must
  // hold no quote. Its 20 characters also fit the 30 that PLAN_TABLE allows for STATEMENT_ID.
  EXPECT_TRUE(RE2::FullMatch(a, "kso-[0-9a-f]{16}")) << a;
  EXPECT_NE(a, NewPlanStatementId());
}

// One step of a plan as PLAN_TABLE stores it.
struct Step {
  int64_t id;
  // An empty string stands for a NULL column; Answer turns it into the single blank that the plan
  // query's NVL calls would give.
  std::string operation, options, owner, name;
  int64_t cardinality;
  double cost;
};

// A database with a PLAN_TABLE: EXPLAIN PLAN stores the plan scripted for the statement under
// the statement id it names, the plan query returns the rows of the bound id, and the dictionary
// answers sizes by the bound owner and name.
class PlanDatabase {
 public:
  // The hook keeps a pointer to this object, so the object must stay where it was built and
  // outlive any connector that still sends statements through the state.
  explicit PlanDatabase(FakeState& state) {
    state.answer = [this](std::string_view sql, const std::vector<std::string>& args) {
      return Answer(sql, args);
    };
  }
  // Tests fill this and the maps below between calls, while no Explain is running, because they
  // write them without taking mu_.
  std::map<std::string, std::vector<Step>> plans;           // statement -> its plan
  // A missing key answers no row, as for a table the login cannot see; a key holding
  // std::monostate answers one row whose num_rows is NULL. The connector has to cope with both.
  std::map<std::string, DriverValue> table_rows;            // "OWNER.TABLE" -> num_rows
  std::map<std::string, std::vector<DriverValue>> indexes;  // "OWNER.INDEX" -> owner, table, rows
  // Compared with the number of ids stored since the object was made, so the default 0 lets an
  // EXPLAIN PLAN through at once.
  int wait_for_explains = 0;  // hold each EXPLAIN PLAN until this many have arrived

  std::vector<std::string> ids() {
    std::lock_guard<std::mutex> lock(mu_);
    return ids_;
  }

 private:
  // Runs on the thread of the Explain call that sent the statement, so two calls can be in here
  // together. A statement it does not recognise gets std::nullopt, meaning this database has no
  // answer of its own for it.
  std::optional<CannedResult> Answer(std::string_view sql, const std::vector<std::string>& args) {
    std::string id, statement;
    // A dot in RE2 does not match a newline by default, so a scripted statement has to be a single
    // line to be taken as an EXPLAIN PLAN here.
    if (RE2::FullMatch(sql, "EXPLAIN PLAN SET STATEMENT_ID = '([^']*)' FOR (.*)", &id,
                       &statement)) {
      std::unique_lock<std::mutex> lock(mu_);
      ids_.push_back(id);
      // A statement with no scripted plan stores an empty one, which is how a test gets an EXPLAIN
      // PLAN that succeeds but leaves no rows.
      stored_[id] = plans[statement];
      arrived_.notify_all();
      // Waiting releases mu_, without which the second EXPLAIN PLAN could not get in to be
      // counted. The five seconds keep a connector that ran its calls one after another from
      // hanging the test; the result is ignored, so the statement succeeds either way.
      arrived_.wait_for(lock, std::chrono::seconds(5),
                        [&] { return static_cast<int>(ids_.size()) >= wait_for_explains; });
      return CannedResult{};
    }
    std::lock_guard<std::mutex> lock(mu_);
    if (sql.find("FROM plan_table WHERE statement_id = :1") != std::string_view::npos) {
      CannedResult result = Canned(8, {});
      // Rows are looked up by the bound id alone, so a call that bound another call's id would
      // read that call's plan, and an unknown id reads an empty one.
      for (const Step& s : stored_[args.at(0)]) {
        result.rows.push_back({s.id, s.operation, s.options.empty() ? " " : s.options,
                               s.owner.empty() ? " " : s.owner, s.name.empty() ? " " : s.name,
                               std::string(" "), s.cardinality, s.cost});
      }
      return result;
    }
    // The dictionary queries bind the owner first and the name second, so APP and ORDERS become
    // the key APP.ORDERS.
    const std::string object = args.size() == 2 ? args[0] + "." + args[1] : "";
    if (sql.find("FROM all_tables") != std::string_view::npos) {
      if (!table_rows.contains(object)) return CannedResult{};
      return Canned(1, {{table_rows[object]}});
    }
    if (sql.find("FROM all_indexes") != std::string_view::npos) {
      if (!indexes.contains(object)) return CannedResult{};
      return Canned(3, {indexes[object]});
    }
    return std::nullopt;
  }

  std::mutex mu_;
  std::condition_variable arrived_;
  std::vector<std::string> ids_;                     // guarded by mu_
  std::map<std::string, std::vector<Step>> stored_;  // guarded by mu_
};

class OracleExplain : public ::testing::Test {
 protected:
  // Each connector gets its own driver over the same state_, so the statements sent and the
  // connect count add up across all connectors of one test.
  std::unique_ptr<Connector> Open() {
    Config cfg;
    cfg.engine = "oracle";
    cfg.host = "db1";
    cfg.database = "ORCLPDB";
    return OpenOracleOver(std::make_unique<FakeDriver>(state_), cfg);
  }
  std::vector<std::string> Statements() {
    std::lock_guard<std::mutex> lock(state_->mu);
    return state_->statements;
  }
  // Puts each scan on one line, such as "APP.ORDERS 2000000", so that a single comparison checks
  // the names, the sizes and their order.
  static std::vector<std::string> Scans(const PlanEstimate& e) {
    std::vector<std::string> scans;
    for (const FullScan& s : e.full_scans)
      scans.push_back(absl::StrFormat("%s %d", s.object, s.rows));
    return scans;
  }
  // Must stay declared before db_, whose initializer dereferences it; members are built in the
  // order they are declared.
  std::shared_ptr<FakeState> state_ = std::make_shared<FakeState>();
  PlanDatabase db_{*state_};
};

TEST_F(OracleExplain, CountsTheStepsThatReadAndSizesFullScansFromTheDictionary) {
  db_.table_rows = {{"APP.ORDERS", int64_t{2000000}}, {"APP.NOSTATS", std::monostate{}}};
  // ORD_IX has 900 rows here but its step expects 5000, so the larger figure, the step's, is kept.
  // LOOSE_IX has blanks for its table, so the scan is reported under the index's own name.
  db_.indexes = {{"APP.ORD_IX", {std::string("APP"), std::string("ORDERS"), int64_t{900}}},
                 {"APP.LOOSE_IX", {std::string(" "), std::string(" "), std::monostate{}}}};
  const struct {
    std::string name;
    std::vector<Step> plan;
    // The sum over the counted steps, where a full scan gives the larger of its cardinality and
    // the dictionary's size. The join case gives 30 + 40 = 70, leaving out the join's own 70; the
    // last case gives 1 + 20 = 21, leaving out the table access by rowid.
    int64_t rows_read;
    std::vector<std::string> scans;
    // Taken from step 0, whose cost already includes the steps below it: the join case expects 9,
    // not 9 + 9 + 3 + 4.
    double cost;
  } cases[] = {
      {"a full scan counts the table's size when it is larger",
       {{0, "SELECT STATEMENT", "", "", "", 50, 12.5},
        {1, "TABLE ACCESS", "FULL", "APP", "ORDERS", 50, 12.5}},
       2000000,
       {"APP.ORDERS 2000000"},
       12.5},
      {"a table without statistics or out of sight counts the step",
       {{0, "SELECT STATEMENT", "", "", "", 70, 9},
        {1, "HASH JOIN", "", "", "", 70, 9},
        {2, "TABLE ACCESS", "FULL", "APP", "NOSTATS", 30, 3},
        {3, "MAT_VIEW ACCESS", "FULL", "OTHER", "HIDDEN", 40, 4}},
       70,
       {"APP.NOSTATS 30", "OTHER.HIDDEN 40"},
       9},
      {"an index fast full scan names the table and the index",
       {{0, "SELECT STATEMENT", "", "", "", 1, 2},
        {1, "INDEX", "FAST FULL SCAN", "APP", "ORD_IX", 5000, 2},
        {2, "INDEX", "FULL SCAN", "APP", "LOOSE_IX", 8, 1}},
       5008,
       {"APP.ORDERS (index ORD_IX) 5000", "APP.LOOSE_IX 8"},
       2},
      {"a minimum or maximum and index access count their own rows only",
       {{0, "SELECT STATEMENT", "", "", "", 1, 3},
        {1, "INDEX", "FULL SCAN (MIN/MAX)", "APP", "ORD_IX", 1, 2},
        {2, "TABLE ACCESS", "BY INDEX ROWID BATCHED", "APP", "ORDERS", 20, 1},
        {3, "INDEX", "RANGE SCAN", "APP", "ORD_IX", 20, 1}},
       21,
       {},
       3},
  };
  auto ora = Open();
  for (const auto& c : cases) {
    db_.plans = {{"SELECT * FROM app.orders", c.plan}};
    const PlanEstimate e = ora->Explain(Context(), "SELECT * FROM app.orders");
    EXPECT_EQ(e.rows_read, c.rows_read) << c.name;
    EXPECT_EQ(Scans(e), c.scans) << c.name;
    EXPECT_DOUBLE_EQ(e.cost, c.cost) << c.name;
    EXPECT_EQ(Statements().back(), "ROLLBACK") << c.name;  // the plan rows go again
  }
  // The indexes below cover the first case alone: the session settings, its EXPLAIN PLAN, the read
  // of its plan and the size of its one table. state_->bound runs parallel to the statements.
  const std::vector<std::string> sent = Statements();
  EXPECT_EQ(sent[0], kOracleSessionSettings);
  EXPECT_EQ(sent[1],
            absl::StrFormat("EXPLAIN PLAN SET STATEMENT_ID = '%s' FOR SELECT * FROM app.orders",
                            db_.ids()[0]));
  EXPECT_EQ(sent[2],
            "SELECT id, operation, NVL(options, ' '), NVL(object_owner, ' '),\n"
            "NVL(object_name, ' '), NVL(object_type, ' '), NVL(cardinality, 0), NVL(cost, 0)\n"
            "FROM plan_table WHERE statement_id = :1 ORDER BY id");
  EXPECT_EQ(state_->bound[2], (std::vector<std::string>{db_.ids()[0]}));
  EXPECT_EQ(sent[3], "SELECT num_rows FROM all_tables WHERE owner = :1 AND table_name = :2");
  EXPECT_EQ(state_->bound[3], (std::vector<std::string>{"APP", "ORDERS"}));
  EXPECT_EQ(state_->connects, 1);
}

// One error code can mean two things. ORA-00942 is a PlanTableError when its text names plan_table
// or when reading the plan raised it, but a PermissionError when EXPLAIN PLAN raises it without
// that name, since a table of the query itself may then be the one missing.
TEST_F(OracleExplain, FailuresLeaveTheQueryToRunWithoutTheCostCheckOnlyWhereNoPlanCanBeHad) {
  const std::string no_plan(kNoPlanText);
  const struct {
    std::string fragment, failure;
    // A predicate rather than a type, so a case can also say what the error must not be.
    std::function<bool(const std::exception&)> is;
    std::string want;  // the whole text, where the failure is ours
  } cases[] = {
      {"EXPLAIN PLAN", "ORA-02402: PLAN_TABLE not found", Is<PlanTableError>,
       no_plan + ": the login cannot use PLAN_TABLE for EXPLAIN PLAN (ORA-02402: PLAN_TABLE not "
                 "found)"},
      {"EXPLAIN PLAN", "ORA-00942: table or view \"SCOTT\".\"plan_table\" does not exist",
       Is<PlanTableError>, ""},
      {"EXPLAIN PLAN", "ORA-16000: database or pluggable database open for read-only access",
       [](const std::exception& e) { return Is<PlanReadOnlyError>(e) && !Is<ReadOnlyError>(e); },
       no_plan +
           ": the database is open read-only, so EXPLAIN PLAN cannot store a plan (ORA-16000: "
           "database or pluggable database open for read-only access)"},
      {"FROM plan_table", "ORA-01031: insufficient privileges", Is<PlanTableError>, ""},
      {"FROM plan_table", "ORA-00942: table or view does not exist", Is<PlanTableError>, ""},
      {"EXPLAIN PLAN", "ORA-00942: table or view does not exist",
       [](const std::exception& e) { return Is<PermissionError>(e) && !Is<NoPlanError>(e); }, ""},
      {"EXPLAIN PLAN", "ORA-00904: \"NOPE\": invalid identifier",
       [](const std::exception& e) { return !Is<NoPlanError>(e) && !Is<PermissionDenied>(e); },
       "ORA-00904: \"NOPE\": invalid identifier"},
      {"FROM all_tables", "ORA-01031: insufficient privileges",
       [](const std::exception& e) { return Is<PermissionError>(e) && !Is<NoPlanError>(e); }, ""},
  };
  // The plan needs a full table scan, or the size lookup that the FROM all_tables case makes fail
  // would not be sent.
  db_.plans = {
      {"SELECT * FROM t",
       {{0, "SELECT STATEMENT", "", "", "", 1, 1}, {1, "TABLE ACCESS", "FULL", "APP", "T", 1, 1}}}};
  db_.table_rows = {{"APP.T", int64_t{10}}};
  for (const auto& c : cases) {
    state_->failures = {{c.fragment, c.failure}};
    auto ora = Open();
    try {
      ora->Explain(Context(), "SELECT * FROM t");
      ADD_FAILURE() << c.failure << ": an estimate came back";
    } catch (const std::exception& e) {
      EXPECT_TRUE(c.is(e)) << c.failure << " gave " << e.what();
      if (!c.want.empty()) {
        EXPECT_EQ(e.what(), c.want);
      }
      EXPECT_NE(std::string(e.what()).find(c.failure), std::string::npos) << e.what();
    }
    // The rollback is expected even where EXPLAIN PLAN itself failed and stored nothing.
    EXPECT_EQ(Statements().back(), "ROLLBACK") << c.failure;
  }
}

// No plan is scripted, so EXPLAIN PLAN succeeds and the plan query returns no rows. That must not
// be a NoPlanError, the kind that lets a query run without the cost check.
TEST_F(OracleExplain, AnEmptyPlanAndATimeOutAreReported) {
  auto ora = Open();
  try {
    ora->Explain(Context(), "SELECT 1 FROM dual");
    ADD_FAILURE() << "an estimate came back";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), "EXPLAIN PLAN produced no plan");
    EXPECT_FALSE(Is<NoPlanError>(e));
  }
  state_->stalls = {"EXPLAIN PLAN"};
  EXPECT_THROW(ora->Explain(Context().WithTimeout(absl::Milliseconds(50)), "SELECT 1 FROM dual"),
               TimeoutError);
  state_->stalls.clear();
  EXPECT_THROW(ora->Explain(Context(), "SELECT 1 FROM dual"), Internal);
  // The first two calls share one session; the time-out drops it, and the third call opens the
  // second.
  EXPECT_EQ(state_->connects, 2);  // the timed-out session was not reused
}

TEST_F(OracleExplain, CallsAtTheSameTimeUseTheirOwnStatementIdsAndPlanRows) {
  db_.plans = {{"SELECT * FROM app.big",
                {{0, "SELECT STATEMENT", "", "", "", 10, 100},
                 {1, "TABLE ACCESS", "FULL", "APP", "BIG", 10, 100}}},
               {"SELECT * FROM app.small",
                {{0, "SELECT STATEMENT", "", "", "", 3, 2},
                 {1, "INDEX", "RANGE SCAN", "APP", "SMALL_IX", 3, 2}}}};
  db_.table_rows = {{"APP.BIG", int64_t{700}}};
  db_.wait_for_explains = 2;  // both plans are stored before either is read back
  auto ora = Open();
  PlanEstimate big, small;
  std::jthread other([&] { big = ora->Explain(Context(), "SELECT * FROM app.big"); });
  small = ora->Explain(Context(), "SELECT * FROM app.small");
  // Joined before big is read, since the other thread writes it.
  other.join();
  const std::vector<std::string> ids = db_.ids();
  ASSERT_EQ(ids.size(), 2u);
  // Which call arrives first is not fixed, so the ids are compared with each other and not with a
  // statement.
  EXPECT_NE(ids[0], ids[1]);
  // The dictionary's 700 beats the step's 10; the small plan's range scan keeps its own 3 rows,
  // with no size looked up.
  EXPECT_EQ(big.rows_read, 700);
  EXPECT_EQ(Scans(big), (std::vector<std::string>{"APP.BIG 700"}));
  EXPECT_DOUBLE_EQ(big.cost, 100);
  EXPECT_EQ(small.rows_read, 3);
  EXPECT_TRUE(small.full_scans.empty());
  EXPECT_DOUBLE_EQ(small.cost, 2);
  std::lock_guard<std::mutex> lock(state_->mu);
  int rollbacks = 0;
  for (const std::string& s : state_->statements) rollbacks += s == "ROLLBACK" ? 1 : 0;
  EXPECT_EQ(rollbacks, 2);
  // With both calls held in EXPLAIN PLAN together, neither could borrow the other's session.
  EXPECT_EQ(state_->connects, 2);
}

}  // namespace
}  // namespace ks::live::connectors
