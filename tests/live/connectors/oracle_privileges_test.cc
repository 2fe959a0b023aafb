// The Oracle privilege audit: the judging of system, schema and object privileges, the report
// order, and the audit over recorded answers with its failures.
#include "live/connectors/oracle_privileges.h"

#include <absl/strings/str_cat.h>
#include <gtest/gtest.h>

#include "base/errors.h"
#include "fake_driver.h"
#include "live/connectors/oracle.h"

namespace ks::live::connectors {
namespace {

using testing::CannedResult;
using testing::FakeDriver;
using testing::FakeState;

// Starts with a blank because the cases join it straight onto the lower-cased privilege: CREATE
// TABLE must read "the login can create table objects in its own schema only ...".
constexpr char kEveryCreate[] =
    " objects in its own schema only (the application's data is not affected)";
// Expected for ANY privileges that do more than read, such as DROP ANY TABLE and ANALYZE ANY. The
// reading ones, SELECT ANY and READ ANY, only warn.
constexpr char kEverySchema[] =
    "the privilege applies to every schema in the database, the application's included";
// An unfamiliar privilege blocks instead of passing quietly. LOGMINING in the cases below has no
// text of its own and gets this one.
constexpr char kUnknown[] =
    "not a privilege this product knows to be read-only; revoke it, or have an administrator "
    "accept it for this connection";

// Specific entries have to win over the general rules. CREATE PUBLIC SYNONYM would fit the CREATE
// rule and merely warn, yet it must block with its own sentence; SELECT ANY DICTIONARY likewise
// keeps its own wording instead of the SELECT ANY one. The spellings " set container " and "alter
// system" show that surrounding blanks and letter case make no difference here.
TEST(OracleSystemPrivilege, JudgesByTableThenByRule) {
  const struct {
    std::string privilege;
    std::string severity;  // "" for no finding
    std::string detail;
  } cases[] = {
      {"CREATE SESSION", "", ""},
      {" set container ", "", ""},
      {"RESUMABLE", "", ""},
      {"alter system", "block", "the login can change instance parameters and kill sessions"},
      {"IMPORT FULL DATABASE", "block", "the login can import into the whole database"},
      {"SELECT ANY DICTIONARY", "warn",
       "the login can read the whole data dictionary, including other users' SQL text"},
      {"UNLIMITED TABLESPACE", "warn",
       "the login may fill any tablespace if it can create objects"},
      {"SELECT ANY TABLE", "warn",
       "the login can read every table in the database, not only the exposed ones"},
      {"READ ANY MINING MODEL", "warn",
       "the login can read every mining model in the database, not only the exposed ones"},
      {"DROP ANY TABLE", "block", kEverySchema},
      {"ANALYZE ANY", "block", kEverySchema},
      {"CREATE TABLE", "warn", absl::StrCat("the login can create table", kEveryCreate)},
      {"CREATE MATERIALIZED VIEW", "warn",
       absl::StrCat("the login can create materialized view", kEveryCreate)},
      {"CREATE PUBLIC SYNONYM", "block", "the login can redirect names every user resolves"},
      {"LOGMINING", "block", kUnknown},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the streamed
  // privilege tells which row failed.
  for (const auto& c : cases) {
    const OracleJudgement j = OracleSystemPrivilege(c.privilege);
    EXPECT_EQ(j.severity, c.severity) << c.privilege;
    EXPECT_EQ(j.detail, c.detail) << c.privilege;
  }
}

// Reading a whole schema is only "info", because the guard refuses the tables that are not
// exposed. Whatever else is held on a schema is expected to block.
TEST(OracleSchemaPrivilege, ReadingIsInfoAndAnythingElseBlocks) {
  OracleJudgement j = OracleSchemaPrivilege(" select any table", "SALES");
  EXPECT_EQ(j.severity, "info");
  EXPECT_EQ(j.detail,
            "the login can read every table in schema SALES, including tables not exposed (the "
            "guard refuses those)");
  // Given in lower case but expected in upper case within the detail, so the text is built from
  // the normalised name and not from the raw input.
  j = OracleSchemaPrivilege("insert any table", "SALES");
  EXPECT_EQ(j.severity, "block");
  EXPECT_EQ(j.detail,
            "a schema privilege: the login holds INSERT ANY TABLE on every object in schema "
            "SALES, which can change it");
}

// Named privileges carry a fixed noun whatever the type: ALTER on a TABLE still says "object(s)".
// The type shows only in the fallback sentence, in lower case, so ON COMMIT REFRESH on one TABLE
// gives "1 table object(s)", while USE with an empty type gives "2 object(s)" with no doubled
// blank. Unlike system privileges, a name the table does not know warns here instead of blocking.
TEST(OracleObjectPrivilege, JudgesEachPrivilegeByName) {
  const struct {
    std::string privilege;
    int count;
    std::string type;
    std::string severity;
    std::string detail;
  } cases[] = {
      {"INSERT", 7, "TABLE", "block", "the login can insert rows in 7 object(s)"},
      {"DELETE", 1, "", "block", "the login can delete rows in 1 object(s)"},
      {"ALTER", 2, "TABLE", "block", "the login can change the structure of 2 object(s)"},
      {"INDEX", 1, "TABLE", "block", "the login can create indexes on 1 table(s)"},
      {"WRITE", 1, "DIRECTORY", "block",
       "the login can write files in 1 directory object(s) on the server"},
      {"DEQUEUE", 3, "QUEUE", "block", "the login can remove messages from 3 queue(s)"},
      {"DEBUG", 2, "PACKAGE", "warn", "the login can debug 2 object(s) owned by other schemas"},
      {"EXECUTE", 4, "PACKAGE", "warn",
       "the login can run 4 routine(s)/type(s) owned by other schemas; these can write with "
       "their owner's privileges, so the guard refuses stored routine calls"},
      {"FLASHBACK", 1, "TABLE", "warn", "the login can read past versions of 1 table(s)"},
      {"REFERENCES", 2, "COLUMN", "warn",
       "the login can create foreign keys referring to 2 table(s) (needs CREATE TABLE as well)"},
      {"ON COMMIT REFRESH", 1, "TABLE", "warn",
       "the login holds ON COMMIT REFRESH on 1 table "
       "object(s)"},
      {"USE", 2, "", "warn", "the login holds USE on 2 object(s)"},
      // The database's own spelling: a name in another case is not one of the writing ones.
      {"insert", 1, "", "warn", "the login holds insert on 1 object(s)"},
  };
  for (const auto& c : cases) {
    const OracleJudgement j = OracleObjectPrivilege(c.privilege, c.count, c.type);
    EXPECT_EQ(j.severity, c.severity) << c.privilege;
    EXPECT_EQ(j.detail, c.detail) << c.privilege;
  }
}

// The expected order is neither alphabetical nor that of the input: UPDATE comes last in the input
// but moves ahead of ALTER, and DEBUG overtakes EXECUTE. READ, which changes nothing, ends up
// last.
TEST(SortedPrivileges, PutsTheWritingOnesFirst) {
  EXPECT_EQ(SortedPrivileges({"READ", "EXECUTE", "DEQUEUE", "DEBUG", "INSERT", "ALTER", "UPDATE"}),
            (std::vector<std::string>{"INSERT", "UPDATE", "ALTER", "DEQUEUE", "DEBUG", "EXECUTE",
                                      "READ"}));
  EXPECT_EQ(SortedPrivileges({}), std::vector<std::string>{});
}

// Keys under which the tests file answers, failures and stalls in the fake's state. Several are
// just the FROM part of a statement, so a change to a column list leaves them usable. No key is
// contained in another: "FROM session_privs" does not occur in "FROM session_schema_privs", so an
// answer for one cannot be taken for the other.
constexpr char kLogin[] = "SELECT USER FROM dual";
constexpr char kSystem[] = "FROM session_privs";
constexpr char kSchema[] = "FROM session_schema_privs";
constexpr char kEnabledRoles[] = "SELECT role FROM session_roles ORDER BY 1";
constexpr char kDormant[] = "FROM user_role_privs";
constexpr char kObjectGrants[] = "FROM all_tab_privs";
constexpr char kOwned[] = "FROM user_tables";

// Builds a one-column answer with a row for each name. The column is declared even when the list
// is empty, so an empty answer still has its shape.
CannedResult OracleNames(const std::vector<std::string>& names) {
  CannedResult result{.columns = {{"", "VARCHAR2"}}};
  for (const std::string& name : names) result.rows.push_back({name});
  return result;
}

// Each row holds privilege, owner, object and type, in that order. The column names are blank, so
// the position alone gives a value its meaning.
CannedResult Grants(const std::vector<std::array<std::string, 4>>& rows) {
  CannedResult result{
      .columns = {{"", "VARCHAR2"}, {"", "VARCHAR2"}, {"", "VARCHAR2"}, {"", "VARCHAR2"}}};
  for (const auto& r : rows) result.rows.push_back({r[0], r[1], r[2], r[3]});
  return result;
}

// A finding as "severity privilege [object]".
std::vector<std::string> OracleBrief(const PrivilegeReport& report) {
  std::vector<std::string> out;
  for (const Finding& f : report.findings) {
    // Findings that concern no object, such as a role, end in "[]". The detail is left out and
    // checked separately where it matters.
    out.push_back(absl::StrCat(f.severity, " ", f.privilege, " [", f.object, "]"));
  }
  return out;
}

// A login with CREATE SESSION only, on a release without schema privileges.
class OracleAudit : public ::testing::Test {
 protected:
  // ORA-00942 on the schema query stands for a release without that view, and the audit must go on
  // past it. Roles, grants and owned tables get no answer here; the tests expect them to add no
  // finding.
  OracleAudit() {
    state_->results[kLogin] = OracleNames({"READER"});
    state_->results[kSystem] = OracleNames({"CREATE SESSION"});
    state_->failures[kSchema] = "ORA-00942: table or view does not exist";
  }
  // Opens a new source over the shared state on each call, so a test has to change state_ before
  // calling this. The source is a temporary that is gone when the call returns, while the report
  // is returned by value and outlives it.
  PrivilegeReport Audit(Limits limits = {}) {
    Config cfg;
    cfg.engine = "oracle";
    cfg.host = "db1";
    cfg.database = "ORCLPDB";
    cfg.limits = limits;
    return OpenOracleOver(std::make_unique<FakeDriver>(state_), cfg)->Privileges(Context());
  }
  // Shared with the driver, which dies with its source; the test can therefore still read the
  // recorded statements after the audit.
  std::shared_ptr<FakeState> state_ = std::make_shared<FakeState>();
};

TEST_F(OracleAudit, AReadingLoginIsReadOnly) {
  const PrivilegeReport report = Audit();
  EXPECT_EQ(report.login, "READER");
  EXPECT_EQ(report.verdict, "read_only");
  EXPECT_TRUE(report.findings.empty()) << ::testing::PrintToString(OracleBrief(report));
  // The statement log belongs to the fake and is read under the fake's own mutex.
  std::lock_guard<std::mutex> lock(state_->mu);
  // The session settings must go out before any privilege query, so they are looked for at the
  // very front of the log.
  EXPECT_EQ(state_->statements.front(), kOracleSessionSettings);
}

TEST_F(OracleAudit, WarningsAloneKeepTheLoginReadOnly) {
  state_->results[kSystem] = OracleNames({"CREATE SESSION", "CREATE TABLE", "SELECT ANY TABLE"});
  // Removes the ORA-00942 set by the constructor, because this test wants the schema query
  // answered.
  state_->failures.clear();
  // The two columns are the privilege and the schema it applies to; the schema comes back as the
  // finding's object.
  state_->results[kSchema] = {.columns = {{"", "VARCHAR2"}, {"", "VARCHAR2"}},
                              .rows = {{std::string("SELECT ANY TABLE"), std::string("SALES")}}};
  const PrivilegeReport report = Audit();
  EXPECT_EQ(report.verdict, "read_only");
  // SELECT ANY TABLE is held both database-wide and on SALES. The two stay separate findings with
  // their own severities, and neither kind changes the verdict.
  EXPECT_EQ(OracleBrief(report),
            (std::vector<std::string>{"warn CREATE TABLE []", "warn SELECT ANY TABLE []",
                                      "info SELECT ANY TABLE [SALES]"}));
}

// Feeds every source of the audit at once, so that one report shows the order of the sources as
// well as their judgements.
TEST_F(OracleAudit, ReportsEveryWayTheLoginCouldWrite) {
  state_->results[kSystem] =
      OracleNames({"CREATE SESSION", "DROP ANY TABLE", "SELECT ANY DICTIONARY"});
  // CONNECT is harmless and must leave no trace in the report, while DBA blocks.
  state_->results[kEnabledRoles] = OracleNames({"CONNECT", "DBA"});
  // Roles granted but not enabled. IMP_FULL_DATABASE is known to write and blocks; RESOURCE only
  // warns, since its privileges were not examined.
  state_->results[kDormant] = OracleNames({"IMP_FULL_DATABASE", "RESOURCE"});
  std::vector<std::array<std::string, 4>> grants = {{"EXECUTE", "APP", "PAY_PKG", "PACKAGE"}};
  // Seven tables are enough to overflow the object list: five names are printed and the others
  // become "and 2 more", while the detail still counts 7.
  for (int i = 1; i <= 7; ++i) grants.push_back({"INSERT", "APP", absl::StrCat("T", i), "TABLE"});
  grants.push_back({"UPDATE", "APP", "PEOPLE(EMAIL)", "COLUMN"});
  // The trailing blank in "COLUMN " is deliberate. Both column grants must still fall into a
  // single UPDATE finding with a count of 2.
  grants.push_back({"UPDATE", "APP", "PEOPLE(PHONE)", "COLUMN "});
  state_->results[kObjectGrants] = Grants(grants);
  state_->results[kOwned] = OracleNames({"SCRATCH", "TMP_LOAD"});
  const PrivilegeReport report = Audit();
  EXPECT_EQ(report.verdict, "write_capable");
  // Findings follow their source, not their severity: system privileges, enabled roles, dormant
  // roles, object grants, then ownership. That is why a warning can stand above "block DBA".
  // Within the object grants the writing ones lead, so EXECUTE moves behind INSERT and UPDATE
  // although its row came first. One blocking finding is enough for "write_capable".
  EXPECT_EQ(OracleBrief(report),
            (std::vector<std::string>{
                "block DROP ANY TABLE []",
                "warn SELECT ANY DICTIONARY []",
                "block DBA []",
                "block IMP_FULL_DATABASE []",
                "warn RESOURCE []",
                "block INSERT [APP.T1, APP.T2, APP.T3, APP.T4, APP.T5 and 2 more]",
                "block UPDATE [APP.PEOPLE(EMAIL), APP.PEOPLE(PHONE)]",
                "warn EXECUTE [APP.PAY_PKG]",
                "block OWNER [SCRATCH, TMP_LOAD]",
            }));
  // Indexes follow the list above: 2 is DBA, 3 and 4 are the dormant roles, 5 and 6 the INSERT and
  // UPDATE grants, 8 the owned tables.
  const auto detail = [&](size_t i) { return report.findings[i].detail; };
  EXPECT_EQ(detail(2), "the login has the DBA role and can change anything in the database");
  EXPECT_EQ(detail(3),
            "the login is granted IMP_FULL_DATABASE (not enabled at login, but SET "
            "ROLE would enable it)");
  EXPECT_EQ(detail(4),
            "the role is granted but not enabled at login; SET ROLE would add its "
            "privileges, which this check has not seen");
  EXPECT_EQ(detail(5), "the login can insert rows in 7 object(s)");
  EXPECT_EQ(detail(6), "the login can update rows in 2 object(s)");
  EXPECT_EQ(detail(8),
            "the login owns 2 table(s) and can always change them; connect with a "
            "login that owns nothing and is granted SELECT");
}

// An audit that could not see everything must throw instead of returning a report that looks
// harmless. Forgiveness is narrow: ORA-00942 is accepted for the schema query alone, so the same
// error on the enabled roles ends the audit, and so does a different error on the schema query.
TEST_F(OracleAudit, AFailingStatementEndsTheAudit) {
  const struct {
    std::string fragment;
    std::string failure;
    // A predicate instead of a type, so that one loop can check for different exception classes.
    std::function<bool(const std::exception&)> is;
  } cases[] = {
      {kSystem, "ORA-01031: insufficient privileges", Is<PermissionError>},
      {kSchema, "ORA-00904: \"SCHEMA\": invalid identifier", Is<FailedPrecondition>},
      {kEnabledRoles, "ORA-00942: table or view does not exist", Is<PermissionError>},
      {kObjectGrants, "ORA-02393: exceeded call limit on CPU usage", Is<TimeoutError>},
      {kOwned, "ORA-02391: exceeded simultaneous SESSIONS_PER_USER limit", Is<SessionLimitError>},
  };
  for (const auto& c : cases) {
    // Assigning the whole map drops the previous round's failure and the fixture's own, leaving
    // exactly one failing statement per round.
    state_->failures = {{c.fragment, c.failure}};
    try {
      Audit();
      // Records the failure without leaving the test, so the later cases still run.
      ADD_FAILURE() << c.failure << " gave a report";
    } catch (const std::exception& e) {
      EXPECT_TRUE(c.is(e)) << e.what();
      // The database's own message has to survive the translation into the product's exception.
      EXPECT_NE(std::string(e.what()).find(c.failure), std::string::npos) << e.what();
    }
  }
  // A grant row that cannot be read ends it too.
  state_->failures.clear();
  state_->results[kObjectGrants] = Grants({{"INSERT", "APP", "T1", "TABLE"}});
  // The statement itself succeeds and the break comes during fetching. The INSERT row already
  // supplied must not turn into a partial report; a lost connection surfaces as Unavailable.
  state_->results[kObjectGrants].late_failure = "ORA-03113: end-of-file on communication channel";
  EXPECT_THROW(Audit(), Unavailable);
}

TEST_F(OracleAudit, StopsAtTheQueryTimeLimit) {
  // The stall hits the grants query, after the earlier statements have been answered, so the limit
  // has to hold in the middle of an audit too.
  state_->stalls.push_back(kObjectGrants);
  try {
    // A limit of 50 ms keeps the test short. Running out of it must give the same exception class
    // as the database's own call limit, ORA-02393.
    Audit({.query_timeout = absl::Milliseconds(50)});
    FAIL() << "the stalled audit returned";
  } catch (const std::exception& e) {
    EXPECT_TRUE(Is<TimeoutError>(e)) << e.what();
  }
}

}  // namespace
}  // namespace ks::live::connectors
