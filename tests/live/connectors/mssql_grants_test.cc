// The SQL Server privilege audit over recorded answers: roles, effective permissions and
// their rules, the SHOWPLAN warning, write rights, procedures, impersonation, and a failing
// statement ending the audit.
#include "live/connectors/mssql_grants.h"

#include <absl/strings/str_cat.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "base/errors.h"
#include "live/connectors/mssql.h"
#include "live/connectors/mssql_fake.h"

namespace ks::live::connectors {
namespace {

using testing::CannedResult;
using testing::MssqlFakeDriver;
using testing::MssqlScript;

// These constants are keys of script_->results. The fake looks for each key as a substring of the
// statement, in the map's key order, and the first hit answers, so a fragment has to be specific
// to one query.
constexpr char kServerPerms[] = "fn_my_permissions(NULL, 'SERVER')";
constexpr char kDatabasePerms[] = "fn_my_permissions(NULL, 'DATABASE')";
constexpr char kRoles[] = "IS_SRVROLEMEMBER";
// The second argument is part of the fragment because 'OBJECT' alone would also match the
// procedures query; 'USER' and 'LOGIN' likewise separate the two IMPERSONATE queries below.
constexpr char kObjects[] = "'OBJECT', 'ALTER'";
constexpr char kProcedures[] = "'OBJECT', 'EXECUTE'";
constexpr char kUsers[] = "'USER', 'IMPERSONATE'";
constexpr char kLogins[] = "'LOGIN', 'IMPERSONATE'";

// An empty list gives a result with its column but no rows.
CannedResult Names(const std::vector<std::string>& names) {
  CannedResult result{.columns = {{"name", "NVARCHAR"}}};
  for (const std::string& name : names) result.rows.push_back({name});
  return result;
}

// Tables with the answers for INSERT, UPDATE, DELETE and ALTER.
CannedResult Rights(const std::vector<std::pair<std::string, std::array<int64_t, 4>>>& tables) {
  CannedResult result{
      .columns = {
          {"", "NVARCHAR"}, {"", "NVARCHAR"}, {"", "INT"}, {"", "INT"}, {"", "INT"}, {"", "INT"}}};
  // The schema is fixed, so a table "t3" with {1, 0, 1, 0} becomes the row dbo, t3, 1, 0, 1, 0 and
  // is reported as dbo.t3 under INSERT and DELETE.
  for (const auto& [name, r] : tables) result.rows.push_back({"dbo", name, r[0], r[1], r[2], r[3]});
  return result;
}

// A finding as "severity privilege [object]".
std::vector<std::string> Brief(const PrivilegeReport& report) {
  // Findings keep the report's order, so comparing this list checks order as well as content. The
  // detail text is left out and compared separately by index; a finding without an object ends in
  // "[]".
  std::vector<std::string> out;
  for (const Finding& f : report.findings) {
    out.push_back(absl::StrCat(f.severity, " ", f.privilege, " [", f.object, "]"));
  }
  return out;
}

// GoogleTest builds a new fixture for each test, so canned answers and recorded statements do not
// leak between tests. A test sets just the answers it is about: a query that matches no fragment
// gets an empty result, not an error.
class MssqlGrantsTest : public ::testing::Test {
 protected:
  MssqlGrantsTest() {
    script_->results["SELECT SUSER_SNAME(), USER_NAME()"] = {
        .columns = {{"", "NVARCHAR"}, {"", "NVARCHAR"}}, .rows = {{"reader", "reader_user"}}};
  }

  // Canned answers and failures must be in script_ before this call, since the fake reads them
  // while the audit runs.
  PrivilegeReport Audit() {
    Config cfg{.engine = "mssql", .host = "db", .user = "reader", .password = "pw"};
    return OpenMssqlOver(std::make_unique<MssqlFakeDriver>(script_), cfg)->Privileges(Context());
  }

  // Call this after Audit(): the fake records statements as they arrive, including those that then
  // fail.
  bool Sent(std::string_view fragment) const {
    return std::any_of(script_->statements.begin(), script_->statements.end(),
                       [&](const std::string& s) { return s.find(fragment) != s.npos; });
  }

  // Shared with the driver and its connections, so the recorded statements are still here once
  // they are gone. The initializer runs before the constructor body, which already writes to the
  // script.
  std::shared_ptr<MssqlScript> script_ = std::make_shared<MssqlScript>();
};

TEST_F(MssqlGrantsTest, ReadOnlyLogin) {
  // SHOWPLAN has to be listed, or the audit adds a second finding, as the next test shows.
  script_->results[kDatabasePerms] = Names({"CONNECT", "SELECT", "SHOWPLAN"});
  const PrivilegeReport report = Audit();
  EXPECT_EQ(report.login, "reader");
  EXPECT_EQ(report.verdict, "read_only");
  // ASSERT rather than EXPECT, because the next check indexes findings[0].
  ASSERT_EQ(Brief(report), std::vector<std::string>{"warn SELECT [database]"});
  EXPECT_EQ(report.findings[0].detail,
            "the login can read every table in the database, not only the exposed ones");
}

TEST_F(MssqlGrantsTest, MissingShowplanIsWarned) {
  // Here the finding comes from a permission that is absent, so no row of the answer stands for
  // it; it follows the findings for the permissions that are held.
  script_->results[kDatabasePerms] = Names({"CONNECT", "SELECT"});
  const PrivilegeReport report = Audit();
  EXPECT_EQ(report.verdict, "read_only");
  ASSERT_EQ(Brief(report),
            (std::vector<std::string>{"warn SELECT [database]", "warn SHOWPLAN [database]"}));
  EXPECT_TRUE(report.findings[1].detail.starts_with("without SHOWPLAN the product cannot ask"));
}

TEST_F(MssqlGrantsTest, SysadminSkipsPermissionsButListsWriteRights) {
  script_->results[kRoles] = Names({"sysadmin"});
  script_->results[kObjects] = Rights({{"orders", {1, 1, 1, 1}}, {"totals", {1, 1, 1, 1}}});
  // These two answers must leave no trace in the report: for a sysadmin the expected list has no
  // IMPERSONATE finding.
  script_->results[kUsers] = Names({"app"});
  script_->results[kLogins] = Names({"etl"});
  const PrivilegeReport report = Audit();
  EXPECT_EQ(report.verdict, "write_capable");
  EXPECT_EQ(Brief(report), (std::vector<std::string>{
                               "block sysadmin []",
                               "block INSERT [dbo.orders, dbo.totals]",
                               "block UPDATE [dbo.orders, dbo.totals]",
                               "block DELETE [dbo.orders, dbo.totals]",
                               "block ALTER [dbo.orders, dbo.totals]",
                           }));
  EXPECT_EQ(report.findings[0].detail,
            "the login is a sysadmin and can change anything on the server");
  EXPECT_EQ(report.findings[4].detail, "the login can alter, truncate or drop 2 table(s)");
  // The fragment is the common start of kServerPerms and kDatabasePerms, so this rules out both
  // scopes. It also explains why no SHOWPLAN warning is expected.
  EXPECT_FALSE(Sent("fn_my_permissions"));
}

TEST_F(MssqlGrantsTest, DatabaseOwnerKeepsServerAndLoginFindings) {
  script_->results[kRoles] = Names({"db_owner"});
  script_->results[kServerPerms] = Names({"VIEW SERVER STATE", "ALTER TRACE"});
  // Only the logins show up below: db_owner hides the finding for the database user, but not the
  // ones that reach beyond the database.
  script_->results[kUsers] = Names({"app"});
  script_->results[kLogins] = Names({"etl", "loader"});
  const PrivilegeReport report = Audit();
  EXPECT_EQ(Brief(report), (std::vector<std::string>{"block db_owner []", "warn ALTER TRACE []",
                                                     "block IMPERSONATE [etl, loader]"}));
  EXPECT_EQ(report.findings[2].detail, "the login can EXECUTE AS these logins");
  // Just the database scope is skipped. The server scope was asked, as the ALTER TRACE finding
  // shows, while VIEW SERVER STATE gives none.
  EXPECT_FALSE(Sent(kDatabasePerms));
}

TEST_F(MssqlGrantsTest, RolesComeInTableOrderWithTheirSeverities) {
  script_->results[kRoles] = Names({"bulkadmin", "db_datareader"});
  // Keeps the missing SHOWPLAN warning out of the expected list.
  script_->results[kDatabasePerms] = Names({"SHOWPLAN"});
  const PrivilegeReport report = Audit();
  EXPECT_EQ(report.verdict, "read_only");
  EXPECT_EQ(Brief(report),
            (std::vector<std::string>{"warn bulkadmin []", "warn db_datareader []"}));
  // Server roles first, then database roles, each group by name.
  const std::string roles =
      *std::find_if(script_->statements.begin(), script_->statements.end(),
                    [](const std::string& s) { return s.find(kRoles) != s.npos; });
  EXPECT_NE(roles.find("VALUES ('sysadmin'),('securityadmin')"), std::string::npos) << roles;
  // The fake returns rows as given and never sorts, so the order is checked in the SQL itself. The
  // CASE gives bulkadmin 0 and db_datareader 1; the brackets make the underscore literal, where a
  // bare one would match any character in LIKE.
  EXPECT_NE(roles.find("ORDER BY CASE WHEN r.name LIKE 'db[_]%' THEN 1 ELSE 0 END, r.name"),
            std::string::npos);
}

TEST_F(MssqlGrantsTest, WriteRightsProceduresAndUsers) {
  std::vector<std::pair<std::string, std::array<int64_t, 4>>> tables;
  // All seven tables allow INSERT and t3 alone also allows DELETE. No table allows UPDATE or
  // ALTER, so those two rights must give no finding.
  for (int i = 1; i <= 7; ++i) tables.push_back({absl::StrCat("t", i), {1, 0, i == 3 ? 1 : 0, 0}});
  script_->results[kDatabasePerms] = Names({"SHOWPLAN"});
  script_->results[kObjects] = Rights(tables);
  script_->results[kProcedures] = Names({"dbo.load"});
  script_->results[kUsers] = Names({"app"});
  const PrivilegeReport report = Audit();
  EXPECT_EQ(report.verdict, "write_capable");
  // A finding names at most five tables here and counts the rest, 7 - 5 = 2, while its detail
  // gives the full count of 7.
  ASSERT_EQ(Brief(report), (std::vector<std::string>{
                               "block INSERT [dbo.t1, dbo.t2, dbo.t3, dbo.t4, dbo.t5 and 2 more]",
                               "block DELETE [dbo.t3]",
                               "block EXECUTE [dbo.load]",
                               "block IMPERSONATE [app]",
                           }));
  EXPECT_EQ(report.findings[0].detail, "the login can insert rows in 7 table(s)");
  EXPECT_EQ(report.findings[1].detail, "the login can delete rows in 1 table(s)");
  EXPECT_EQ(report.findings[2].detail,
            "the login can execute 1 stored procedure(s), and procedures can write");
  EXPECT_EQ(report.findings[3].detail, "the login can EXECUTE AS these database users");
}

TEST_F(MssqlGrantsTest, FailingStatementEndsTheAudit) {
  // This would be a blocking finding on its own; the failure must still surface as an exception
  // instead of a partial report.
  script_->results[kDatabasePerms] = Names({"INSERT"});
  // The fake rethrows the stored exception with its own type, before it looks for a result, so
  // EXPECT_THROW can ask for MssqlServerError itself.
  script_->failures[kLogins] = std::make_exception_ptr(MssqlServerError("Invalid object", 208));
  EXPECT_THROW(Audit(), MssqlServerError);
}

TEST(MssqlPermissionTest, Rules) {
  struct Case {
    std::string scope;
    std::string permission;
    std::string severity;  // "" when there is no finding
    std::string detail;
  };
  // The cases run from no finding through warn to block. " showplan " and "update" show that outer
  // spaces and letter case do not matter, and SELECT at SERVER that the scope enters the detail.
  // The last name, written without its space, matches no rule and shows that an unknown permission
  // blocks rather than passes.
  const std::vector<Case> cases = {
      {"DATABASE", "CONNECT", "", ""},
      {"SERVER", "CONNECT SQL", "", ""},
      {"SERVER", "VIEW SERVER STATE", "", ""},
      {"DATABASE", " showplan ", "", ""},
      {"DATABASE", "REFERENCES", "", ""},
      {"SERVER", "SELECT", "warn",
       "the login can read every table in the server, not only the exposed ones"},
      {"SERVER", "SELECT ALL USER SECURABLES", "warn",
       "the login can read every table in every database"},
      {"DATABASE", "UNMASK", "warn", "the login sees data that dynamic data masking would hide"},
      {"SERVER", "CONNECT ANY DATABASE", "warn",
       "the login can connect to every database on the server"},
      {"SERVER", "CREATE ANY DATABASE", "warn", "the login can create databases"},
      {"SERVER", "ADMINISTER BULK OPERATIONS", "warn",
       "the login can run bulk operations (writing still needs INSERT)"},
      {"DATABASE", "BACKUP LOG", "warn",
       "the login can take backups (a log backup affects the customer's backup chain)"},
      {"SERVER", "ALTER TRACE", "warn", "the login holds ALTER TRACE, which does not change data"},
      {"DATABASE", "update", "block", "the login can update rows in every table of the database"},
      {"DATABASE", "EXECUTE", "block",
       "the login can execute every procedure in the database, and procedures can write"},
      {"SERVER", "CONTROL SERVER", "block",
       "the login has CONTROL and can change anything in the server"},
      {"DATABASE", "TAKE OWNERSHIP", "block",
       "the login can take ownership of objects, and then change them"},
      {"SERVER", "IMPERSONATE ANY LOGIN", "block",
       "the login can act as another principal, including ones that can write"},
      {"SERVER", "SHUTDOWN", "block", "the login can shut the server down"},
      {"DATABASE", "ALTER ANY SCHEMA", "block",
       "the login holds ALTER ANY SCHEMA and can change definitions, settings or permissions"},
      {"DATABASE", "CREATE TABLE", "block",
       "the login holds CREATE TABLE and can create objects in the database"},
      {"DATABASE", "KILL DATABASE CONNECTION", "block", "the login holds KILL DATABASE CONNECTION"},
      {"SERVER", "UNSAFE ASSEMBLY", "block", "the login holds UNSAFE ASSEMBLY"},
      {"SERVER", "EXECUTE ANY EXTERNAL ENDPOINT", "block",
       "the login holds EXECUTE ANY EXTERNAL ENDPOINT"},
      {"DATABASE", "VIEWDEFINITION", "block",
       "the login holds VIEWDEFINITION, which is not known to be read-only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.permission);
    const std::optional<MssqlJudgement> judged = MssqlPermission(c.scope, c.permission);
    // Stops the test at the first mismatch, with the permission named by the trace.
    ASSERT_EQ(judged.has_value(), !c.severity.empty());
    // Cases without a finding end here, since reading through an empty optional is undefined.
    if (!judged) continue;
    EXPECT_EQ(judged->severity, c.severity);
    EXPECT_EQ(judged->detail, c.detail);
  }
}

}  // namespace
}  // namespace ks::live::connectors
