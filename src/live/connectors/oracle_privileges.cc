/*
 * Reads what an Oracle login holds from the session's dictionary views and turns it into findings
 * with a severity. AuditOracle sends its queries one after another on a single connection and
 * fills one PrivilegeReport: login name, system privileges, schema privileges, roles, then object
 * grants and owned tables. The functions that judge a privilege work on names and counts alone and
 * touch no connection. For system privileges the rules run from exact names through patterns to a
 * fallback, and their order decides the severity. Roles that are granted but not enabled are
 * reported by name, because the session's views show nothing of what they carry.
 */
#include "live/connectors/oracle_privileges.h"

#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/str_format.h>

#include <algorithm>
#include <array>
#include <map>

#include "base/strings.h"
#include "live/connectors/base.h"

namespace ks::live::connectors {
namespace {

// Both views point at string literals in the tables below, so a Rule owns no text. `privilege` has
// to be written in upper case, because OracleSystemPrivilege upper-cases the name before it looks
// for an exact match.
struct Rule {
  std::string_view privilege;
  std::string_view detail;
};

// AuditRoles blocks on these names whether the role is enabled or dormant. The names must be
// spelled as the dictionary stores them, since the comparison is exact.
constexpr std::array<std::string_view, 7> kAdminRoles = {"DBA",
                                                         "PDB_DBA",
                                                         "CDB_DBA",
                                                         "IMP_FULL_DATABASE",
                                                         "DATAPUMP_IMP_FULL_DATABASE",
                                                         "EM_EXPRESS_ALL",
                                                         "RECOVERY_CATALOG_OWNER"};

// These give no finding at all. They have to be tested before the other rules: CREATE SESSION
// would otherwise match the "CREATE " pattern and warn, and ALTER SESSION would reach the fallback
// and block.
constexpr std::array<std::string_view, 6> kQuietPrivileges = {"CREATE SESSION", "SET CONTAINER",
                                                              "ALTER SESSION",  "KEEP DATE TIME",
                                                              "KEEP SYSGUID",   "RESUMABLE"};

// The CREATE entries must stay in this table although a pattern covers "CREATE ": without its
// entry, CREATE USER would become a warning that speaks of the login's own schema. The array size
// has to follow the list. Too small a size does not compile, while too large a size compiles and
// leaves rules with an empty name at the end.
constexpr std::array<Rule, 41> kBlockPrivileges = {{
    {"ALTER SYSTEM", "the login can change instance parameters and kill sessions"},
    {"ALTER DATABASE", "the login can change the database itself (open mode, files, recovery)"},
    {"BECOME USER", "the login can act as any other user"},
    {"SYSDBA", "the login can connect as SYSDBA and change anything"},
    {"SYSOPER", "the login can start, stop and recover the database"},
    {"SYSBACKUP", "the login has the backup administration privilege"},
    {"SYSDG", "the login has the Data Guard administration privilege"},
    {"SYSKM", "the login manages encryption keys"},
    {"SYSRAC", "the login has the RAC administration privilege"},
    {"CREATE USER", "the login can create users"},
    {"ALTER USER", "the login can change any user, including passwords"},
    {"DROP USER", "the login can drop users and everything they own"},
    {"CREATE PUBLIC SYNONYM", "the login can redirect names every user resolves"},
    {"DROP PUBLIC SYNONYM", "the login can drop names every user resolves"},
    {"CREATE PUBLIC DATABASE LINK", "the login can create database links for every user"},
    {"DROP PUBLIC DATABASE LINK", "the login can drop database links other users rely on"},
    {"ADMINISTER DATABASE TRIGGER", "the login can create triggers that run on every logon or DDL"},
    {"CREATE LIBRARY", "the login can register external (C) code"},
    {"CREATE EXTERNAL JOB", "the login can run operating-system commands as jobs"},
    {"CREATE TABLESPACE", "the login can create tablespaces"},
    {"ALTER TABLESPACE", "the login can change tablespaces"},
    {"DROP TABLESPACE", "the login can drop tablespaces and their data"},
    {"MANAGE TABLESPACE", "the login can take tablespaces offline"},
    {"CREATE PLUGGABLE DATABASE", "the login can create pluggable databases"},
    {"CREATE PROFILE", "the login can create resource and password profiles"},
    {"ALTER PROFILE", "the login can change resource and password profiles"},
    {"DROP PROFILE", "the login can drop profiles"},
    {"CREATE ROLLBACK SEGMENT", "the login can create rollback segments"},
    {"ALTER ROLLBACK SEGMENT", "the login can change rollback segments"},
    {"DROP ROLLBACK SEGMENT", "the login can drop rollback segments"},
    {"CREATE RESTORE POINT", "the login can create restore points for flashing back the database"},
    {"CREATE LOCKDOWN PROFILE", "the login can create PDB lockdown profiles"},
    {"AUDIT SYSTEM", "the login can change what is audited"},
    {"ALTER RESOURCE COST", "the login can change resource costs"},
    {"PURGE DBA_RECYCLEBIN", "the login can permanently purge every user's dropped objects"},
    {"FLASHBACK ARCHIVE ADMINISTER", "the login can administer flashback archives"},
    {"ADMINISTER KEY MANAGEMENT", "the login manages encryption keys and wallets"},
    {"ADMINISTER RESOURCE MANAGER", "the login can change Resource Manager plans"},
    {"ADMINISTER SQL MANAGEMENT OBJECT",
     "the login can change SQL plan baselines and profiles for everyone"},
    {"EXPORT FULL DATABASE", "the login can export the whole database"},
    {"IMPORT FULL DATABASE", "the login can import into the whole database"},
}};

// An entry here also shields a name from the patterns tried later. FLASHBACK ANY TABLE contains "
// ANY " and would block without its entry, and SELECT ANY DICTIONARY would get the general text
// about reading every object of a kind.
constexpr std::array<Rule, 15> kWarnPrivileges = {{
    {"UNLIMITED TABLESPACE", "the login may fill any tablespace if it can create objects"},
    {"RESTRICTED SESSION", "the login can connect while the database is in restricted mode"},
    {"EXEMPT ACCESS POLICY",
     "the login reads rows that Virtual Private Database policies would hide"},
    {"EXEMPT REDACTION POLICY", "the login sees data that Data Redaction would mask"},
    {"EXEMPT DDL REDACTION POLICY", "the login is exempt from DDL redaction policies"},
    {"EXEMPT DML REDACTION POLICY", "the login is exempt from DML redaction policies"},
    {"EXEMPT IDENTITY POLICY",
     "the login can insert explicit values into identity columns of its own tables"},
    {"FLASHBACK ANY TABLE",
     "the login can read past versions of every table, not only the exposed ones"},
    {"EXECUTE DYNAMIC MLE",
     "the login can run JavaScript in its own session, with its own privileges"},
    {"ON COMMIT REFRESH", "the login can create on-commit materialized views on its own tables"},
    {"QUERY REWRITE", "the login can enable query rewrite on its own materialized views"},
    {"CREATE DATABASE LINK",
     "the login can create database links in its own schema (the guard refuses @links)"},
    {"DEBUG CONNECT SESSION", "the login can attach a debugger to its own session"},
    {"SELECT ANY DICTIONARY",
     "the login can read the whole data dictionary, including other users' SQL text"},
    {"SELECT ANY TRANSACTION", "the login can read undo, i.e. recent changes to any table"},
}};

// The object privileges that write, in the order the report lists them.
constexpr std::array<std::string_view, 7> kWritingObjectPrivileges = {
    "INSERT", "UPDATE", "DELETE", "ALTER", "INDEX", "WRITE", "DEQUEUE"};

// Sorted by schema first and privilege second, so the findings for one schema stand together in
// the report.
constexpr std::string_view kSchemaPrivs =
    "SELECT privilege, \"SCHEMA\" FROM session_schema_privs ORDER BY 2, 1";
// user_role_privs holds the roles granted to the login itself, and session_roles those in force
// now. The difference is what SET ROLE could still add, for example a role that is not a default
// role.
constexpr std::string_view kDormantRoles =
    "SELECT granted_role FROM user_role_privs\n"
    "\t\tWHERE granted_role NOT IN (SELECT role FROM session_roles) ORDER BY 1";
// Grants to PUBLIC count only on the application's schemas: Oracle's own schemas grant PUBLIC
// thousands of routines that every login holds.
constexpr std::string_view kObjectPrivs =
    "SELECT privilege, table_schema, table_name, NVL(type, ' ') FROM all_tab_privs\n"
    "\t\tWHERE (grantee = USER OR grantee IN (SELECT role FROM session_roles)\n"
    "\t\t\tOR (grantee = 'PUBLIC' AND table_schema IN\n"
    "\t\t\t\t(SELECT username FROM all_users WHERE oracle_maintained = 'N')))\n"
    "\t\tAND privilege NOT IN ('SELECT', 'READ', 'INHERIT PRIVILEGES', 'INHERIT REMOTE "
    "PRIVILEGES')\n"
    "\t\tAND table_schema <> USER\n"
    "\tUNION\n"
    "\tSELECT privilege, table_schema, table_name || '(' || column_name || ')', 'COLUMN'\n"
    "\t\tFROM all_col_privs\n"
    "\t\tWHERE (grantee = USER OR grantee IN (SELECT role FROM session_roles)\n"
    "\t\t\tOR (grantee = 'PUBLIC' AND table_schema IN\n"
    "\t\t\t\t(SELECT username FROM all_users WHERE oracle_maintained = 'N')))\n"
    "\t\tAND privilege NOT IN ('SELECT', 'READ')\n"
    "\t\tAND table_schema <> USER\n"
    "\tORDER BY 1, 2, 3";
// Temporary tables, the storage tables behind nested table columns and tables in the recycle bin
// are left out, so none of these alone makes the login count as an owner.
constexpr std::string_view kOwnedTables =
    "SELECT table_name FROM user_tables\n"
    "\t\tWHERE temporary = 'N' AND nested = 'NO' AND dropped = 'NO' ORDER BY 1";

// Exact and case-sensitive, so callers pass names in upper case. N is deduced, which lets lists of
// different lengths share the search.
template <size_t N>
bool Holds(const std::array<std::string_view, N>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The pointer leads into `rules` itself and stays valid as long as that array does; for the
// constant tables here, that is the whole run. A null result means no exact rule and lets the
// caller try its next one.
template <size_t N>
const Rule* RuleFor(const std::array<Rule, N>& rules, std::string_view privilege) {
  for (const Rule& rule : rules) {
    if (rule.privilege == privilege) return &rule;
  }
  return nullptr;
}

// Used for the wording of findings only; privilege names are compared in upper case.
std::string Lower(std::string_view text) { return absl::AsciiStrToLower(ks::ToAbsl(text)); }

// The privileges on other schemas' objects, by privilege: each its objects ("schema.object")
// in row order and the type of its last row.
struct ObjectGrants {
  // Its size is the count given to OracleObjectPrivilege, so a grant on a single column, stored as
  // "schema.table(column)", counts as one entry beside a grant on the whole table.
  std::vector<std::string> objects;
  std::string type;
};

// Groups the rows of kObjectPrivs by privilege. The query does not select the grantee and its
// UNION drops equal rows, so an object reached through two roles is counted once. Grants of
// dormant roles are absent, because the query accepts roles from session_roles only.
std::map<std::string, ObjectGrants> ReadObjectGrants(DriverConnection& conn, const Context& ctx) {
  std::map<std::string, ObjectGrants> grants;
  for (const std::vector<Value>& row : AllRows(conn, ctx, kObjectPrivs)) {
    if (row.size() < 4) continue;
    // The first row of a privilege creates its entry here, and later rows add to it. Rows (UPDATE,
    // HR, EMP) and (UPDATE, HR, JOBS) leave one entry with the objects HR.EMP and HR.JOBS.
    ObjectGrants& grant = grants[Text(row[0])];
    grant.objects.push_back(ks::StrCat(Text(row[1]), ".", Text(row[2])));
    // The query returns a blank for a missing type, since Oracle treats an empty string as NULL.
    // Stripping turns the blank into "", which OracleObjectPrivilege reads as an unknown type.
    grant.type = std::string(absl::StripAsciiWhitespace(Text(row[3])));
  }
  return grants;
}

// Enabled roles need a finding only when they are administrative, because what the others grant
// shows up in the system, schema and object queries. A dormant role gets a finding in either case,
// as those queries cannot see through it.
void AuditRoles(DriverConnection& conn, const Context& ctx, PrivilegeReport& report) {
  for (const std::string& role :
       CollectStrings(conn, ctx, "SELECT role FROM session_roles ORDER BY 1")) {
    if (!Holds(kAdminRoles, role)) continue;  // its privileges are among the session's
    report.Add(
        {std::string(kSeverityBlock), role, "",
         ks::StrCat("the login has the ", role, " role and can change anything in the database")});
  }
  for (const std::string& role : CollectStrings(conn, ctx, kDormantRoles)) {
    // A dormant administrative role blocks just like an enabled one, since the login can enable it
    // by itself during a session.
    if (Holds(kAdminRoles, role)) {
      report.Add({std::string(kSeverityBlock), role, "",
                  ks::StrCat("the login is granted ", role,
                             " (not enabled at login, but SET ROLE would enable it)")});
    } else {
      report.Add({std::string(kSeverityWarn), role, "",
                  "the role is granted but not enabled at login; SET ROLE would add its "
                  "privileges, which this check has not seen"});
    }
  }
}

// Adds one finding per privilege rather than one per object, so a login with UPDATE on 500 tables
// yields a single entry with the count 500.
void AuditObjects(DriverConnection& conn, const Context& ctx, PrivilegeReport& report) {
  std::map<std::string, ObjectGrants> grants = ReadObjectGrants(conn, ctx);
  std::vector<std::string> privileges;
  for (const auto& [privilege, grant] : grants) privileges.push_back(privilege);
  // The map is in plain name order, which would put DELETE before INSERT and mix both with
  // harmless names. The keys are therefore copied out and sorted again for the report.
  for (const std::string& privilege : SortedPrivileges(std::move(privileges))) {
    // The key was taken from this same map, so operator[] finds an entry here and does not insert
    // one.
    const ObjectGrants& grant = grants[privilege];
    OracleJudgement j =
        OracleObjectPrivilege(privilege, static_cast<int>(grant.objects.size()), grant.type);
    report.Add({std::move(j.severity), privilege, Summarise(grant.objects), std::move(j.detail)});
  }
  // Ownership needs a query of its own: an owner can change its tables without any grant, and
  // kObjectPrivs leaves out the login's own schema.
  const std::vector<std::string> owned = CollectStrings(conn, ctx, kOwnedTables);
  if (owned.empty()) return;
  report.Add({std::string(kSeverityBlock), "OWNER", Summarise(owned),
              absl::StrFormat("the login owns %d table(s) and can always change them; connect "
                              "with a login that owns nothing and is granted SELECT",
                              owned.size())});
}

}  // namespace

// The first rule that matches decides: quiet names, exact blocks, exact warnings, reading
// patterns, " ANY " patterns, the CREATE pattern, then the fallback. Moving a step changes
// severities, so a new privilege is best added to one of the tables.
OracleJudgement OracleSystemPrivilege(std::string_view privilege) {
  const std::string name = absl::AsciiStrToUpper(absl::StripAsciiWhitespace(ks::ToAbsl(privilege)));
  const std::string block(kSeverityBlock);
  const std::string warn(kSeverityWarn);
  // The empty judgement is the signal for no finding; AuditOracle tests the severity for it.
  if (Holds(kQuietPrivileges, name)) return {};
  if (const Rule* rule = RuleFor(kBlockPrivileges, name)) return {block, std::string(rule->detail)};
  if (const Rule* rule = RuleFor(kWarnPrivileges, name)) return {warn, std::string(rule->detail)};
  // Must come before the " ANY " test, which would block these names too. SELECT ANY SEQUENCE
  // loses its first 11 characters and gives "the login can read every sequence in the database".
  for (std::string_view reading : {"SELECT ANY ", "READ ANY "}) {
    if (absl::StartsWith(name, ks::ToAbsl(reading))) {
      return {warn, ks::StrCat("the login can read every ", Lower(name.substr(reading.size())),
                               " in the database, not only the exposed ones")};
    }
  }
  // Has to precede the CREATE pattern: CREATE ANY TABLE reaches into other schemas and blocks
  // here, while CREATE TABLE goes on to the next rule and only warns.
  if (absl::StrContains(name, " ANY ") || absl::EndsWith(name, " ANY")) {
    return {block,
            "the privilege applies to every schema in the database, the application's "
            "included"};
  }
  // The 7 is the length of "CREATE " with its blank, so CREATE VIEW is worded as "can create view
  // objects".
  if (absl::StartsWith(name, "CREATE ")) {
    return {warn, ks::StrCat("the login can create ", Lower(name.substr(7)),
                             " objects in its own schema only (the application's data is not "
                             "affected)")};
  }
  // An unknown name blocks instead of passing, so a privilege that a later Oracle release
  // introduces stops the login until a rule is written for it.
  return {block,
          "not a privilege this product knows to be read-only; revoke it, or have an "
          "administrator accept it for this connection"};
}

// The tables for system privileges are not consulted here. Apart from the two names that read
// tables, anything held on a schema blocks, for example INSERT ANY TABLE on schema HR.
OracleJudgement OracleSchemaPrivilege(std::string_view privilege, std::string_view schema) {
  const std::string name = absl::AsciiStrToUpper(absl::StripAsciiWhitespace(ks::ToAbsl(privilege)));
  if (name == "READ ANY TABLE" || name == "SELECT ANY TABLE") {
    return {std::string(kSeverityInfo),
            ks::StrCat("the login can read every table in schema ", schema,
                       ", including tables not exposed (the guard refuses those)")};
  }
  return {std::string(kSeverityBlock),
          ks::StrCat("a schema privilege: the login holds ", name, " on every object in schema ",
                     schema, ", which can change it")};
}

// `privilege` is compared as given, without the trimming and upper-casing that the other two
// judging functions do. `count` goes into the text alone and never alters the severity.
OracleJudgement OracleObjectPrivilege(std::string_view privilege, int count,
                                      std::string_view type) {
  const std::string block(kSeverityBlock);
  const std::string warn(kSeverityWarn);
  // These three share one sentence with the verb filled in: DELETE on 3 objects gives "the login
  // can delete rows in 3 object(s)".
  if (privilege == "INSERT" || privilege == "UPDATE" || privilege == "DELETE") {
    return {block,
            absl::StrFormat("the login can %s rows in %d object(s)", Lower(privilege), count)};
  }
  // Each `detail` is a format that takes exactly one int, the count. FormatSpec<int> keeps that in
  // the type, so the text can sit in a table and still be passed to StrFormat.
  const struct {
    std::string_view privilege;
    std::string_view severity;
    absl::FormatSpec<int> detail;
  } kRules[] = {
      {"ALTER", kSeverityBlock, "the login can change the structure of %d object(s)"},
      {"INDEX", kSeverityBlock, "the login can create indexes on %d table(s)"},
      {"WRITE", kSeverityBlock,
       "the login can write files in %d directory object(s) on the server"},
      {"DEQUEUE", kSeverityBlock, "the login can remove messages from %d queue(s)"},
      {"DEBUG", kSeverityWarn, "the login can debug %d object(s) owned by other schemas"},
      {"EXECUTE", kSeverityWarn,
       "the login can run %d routine(s)/type(s) owned by other schemas; these can write with "
       "their owner's privileges, so the guard refuses stored routine calls"},
      {"FLASHBACK", kSeverityWarn, "the login can read past versions of %d table(s)"},
      {"REFERENCES", kSeverityWarn,
       "the login can create foreign keys referring to %d table(s) (needs CREATE TABLE as well)"},
  };
  for (const auto& rule : kRules) {
    if (rule.privilege == privilege) {
      return {std::string(rule.severity), absl::StrFormat(rule.detail, count)};
    }
  }
  // Names without a rule warn here, whereas an unknown system privilege blocks. MERGE VIEW on 2
  // objects of type VIEW reads "the login holds MERGE VIEW on 2 view object(s)".
  if (!type.empty()) {
    return {warn, absl::StrFormat("the login holds %s on %d %s object(s)", privilege, count,
                                  Lower(type))};
  }
  return {warn, absl::StrFormat("the login holds %s on %d object(s)", privilege, count)};
}

// A missing view gives the same empty list as a login without schema privileges, so AuditOracle
// needs no check of the release.
std::vector<std::pair<std::string, std::string>> OracleSessionSchemaPrivs(DriverConnection& conn,
                                                                          const Context& ctx) {
  std::vector<std::vector<Value>> rows;
  try {
    // ORA-00942 is Oracle's "table or view does not exist". Another failure is thrown on
    // unchanged, because an empty list would then hide privileges that were never read.
    rows = AllRows(conn, ctx, kSchemaPrivs);
  } catch (const std::exception& e) {  // ORA-00942 alone is answered, the rest goes on
    // Releases before 23ai have no schema privileges, nor the view that lists them.
    if (!absl::StrContains(e.what(), "ORA-00942")) throw;
    return {};
  }
  std::vector<std::pair<std::string, std::string>> privs;
  for (const std::vector<Value>& row : rows) {
    if (row.size() >= 2) privs.emplace_back(Text(row[0]), Text(row[1]));
  }
  return privs;
}

// Takes its argument by value and sorts that copy, so the caller's list stays as it was unless it
// is moved in.
std::vector<std::string> SortedPrivileges(std::vector<std::string> privileges) {
  // The rank is the position in kWritingObjectPrivileges. A name not found there gets the array's
  // size, 7, and so sorts behind all the writing ones.
  const auto rank = [](const std::string& privilege) {
    const auto* at =
        std::find(kWritingObjectPrivileges.begin(), kWritingObjectPrivileges.end(), privilege);
    return static_cast<size_t>(at - kWritingObjectPrivileges.begin());
  };
  // Equal ranks fall back to the name. EXECUTE, DELETE, INSERT and DEBUG have the ranks 7, 2, 0
  // and 7 and come out as INSERT, DELETE, DEBUG, EXECUTE.
  std::sort(privileges.begin(), privileges.end(), [&](const std::string& a, const std::string& b) {
    const size_t ra = rank(a);
    const size_t rb = rank(b);
    return ra != rb ? ra < rb : a < b;
  });
  return privileges;
}

// The order of the steps is the order in which findings enter the report. The steps share `conn`
// and run strictly in turn, each reading its rows before the next one asks.
PrivilegeReport AuditOracle(DriverConnection& conn, const Context& ctx) {
  PrivilegeReport report;
  const std::vector<std::string> login = CollectStrings(conn, ctx, "SELECT USER FROM dual");
  if (!login.empty()) report.login = login.front();
  for (const std::string& privilege :
       CollectStrings(conn, ctx, "SELECT privilege FROM session_privs ORDER BY 1")) {
    OracleJudgement j = OracleSystemPrivilege(privilege);
    // Without this test, a quiet privilege such as CREATE SESSION would enter the report as a
    // finding with an empty severity.
    if (!j.severity.empty())
      report.Add({std::move(j.severity), privilege, "", std::move(j.detail)});
  }
  // No such test is needed here, because OracleSchemaPrivilege gives a severity for any name.
  for (const auto& [privilege, schema] : OracleSessionSchemaPrivs(conn, ctx)) {
    OracleJudgement j = OracleSchemaPrivilege(privilege, schema);
    report.Add({std::move(j.severity), privilege, schema, std::move(j.detail)});
  }
  AuditRoles(conn, ctx, report);
  AuditObjects(conn, ctx, report);
  return report;
}

}  // namespace ks::live::connectors
