/*
 * Audits what a SQL Server login may do beyond reading and reports each finding as a warning or a
 * block. AuditMssql asks for role membership first, because sysadmin and db_owner decide which
 * later findings would merely repeat the role. It then judges the server and database permissions
 * through MssqlPermission, and goes on to rights on single tables, executable procedures and
 * principals the login can impersonate. The findings gather in one PrivilegeReport passed along by
 * reference. Nothing here catches a failed statement, so an error ends the audit without a report.
 */
#include "live/connectors/mssql_grants.h"

#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>

#include <array>
#include <set>
#include <vector>

#include "base/strings.h"
#include "live/connectors/base.h"

namespace ks::live::connectors {
namespace {

// The views point at string literals, so they stay valid for the whole run.
struct Role {
  std::string_view name;
  std::string_view severity;
  std::string_view detail;
};

// The one list of roles: RolesQuery asks the server about these names, and AuditMssql finds the
// severity and detail by the same name. A name starting with "db_" is asked as a database role and
// the rest as server roles, so "dbcreator" counts as a server role.
constexpr std::array<Role, 15> kRoles = {{
    {"sysadmin", kSeverityBlock, "the login is a sysadmin and can change anything on the server"},
    {"securityadmin", kSeverityBlock,
     "the login can create logins and grant server permissions, including to itself"},
    {"serveradmin", kSeverityBlock,
     "the login can change server configuration and shut the server down"},
    {"processadmin", kSeverityBlock, "the login can KILL other sessions, rolling back their work"},
    {"setupadmin", kSeverityWarn, "the login can add linked servers"},
    {"dbcreator", kSeverityWarn, "the login can create, alter and drop databases it owns"},
    {"diskadmin", kSeverityWarn, "the login can manage backup devices"},
    {"bulkadmin", kSeverityWarn, "the login can run BULK INSERT (writing still needs INSERT)"},
    {"db_owner", kSeverityBlock, "the login owns the database and can change anything in it"},
    {"db_securityadmin", kSeverityBlock,
     "the login can grant permissions and change role membership in the database"},
    {"db_accessadmin", kSeverityBlock, "the login can add and remove database users"},
    {"db_ddladmin", kSeverityBlock,
     "the login can create, alter and drop any object in the database"},
    {"db_datawriter", kSeverityBlock,
     "the login can insert, update and delete rows in every table of the database"},
    {"db_backupoperator", kSeverityWarn,
     "the login can back up the database and its log (a log backup affects the customer's "
     "backup chain)"},
    {"db_datareader", kSeverityWarn,
     "the login can read every table in the database, not only the exposed ones"},
}};

// Reported when the database permissions were listed and SHOWPLAN was not among them.
constexpr std::string_view kShowplanDetail =
    "without SHOWPLAN the product cannot ask SQL Server for an estimated plan, which it needs "
    "both for the cost check (SAFETY.md layer 4) and to confirm a query is a single SELECT "
    "before running it, so every query will be refused; GRANT SHOWPLAN to the login";

// The four permission columns follow the order of kRights in ObjectRights, which reads them by
// position; change both together. The query covers the whole database, not just the exposed
// schemas.
constexpr std::string_view kObjectRights =
    "SELECT s.name, o.name, "
    "HAS_PERMS_BY_NAME(QUOTENAME(s.name) + '.' + QUOTENAME(o.name), 'OBJECT', 'INSERT'), "
    "HAS_PERMS_BY_NAME(QUOTENAME(s.name) + '.' + QUOTENAME(o.name), 'OBJECT', 'UPDATE'), "
    "HAS_PERMS_BY_NAME(QUOTENAME(s.name) + '.' + QUOTENAME(o.name), 'OBJECT', 'DELETE'), "
    "HAS_PERMS_BY_NAME(QUOTENAME(s.name) + '.' + QUOTENAME(o.name), 'OBJECT', 'ALTER') "
    "FROM sys.objects o JOIN sys.schemas s ON s.schema_id = o.schema_id "
    "WHERE o.type IN ('U', 'V') AND o.is_ms_shipped = 0 ORDER BY s.name, o.name";
// Covers SQL and CLR procedures, extended procedures and replication filters. Objects shipped by
// Microsoft are left out, since logins can commonly execute many of those.
constexpr std::string_view kProcedures =
    "SELECT s.name + '.' + o.name FROM sys.objects o JOIN sys.schemas s ON s.schema_id = "
    "o.schema_id WHERE o.type IN ('P', 'PC', 'X', 'RF') AND o.is_ms_shipped = 0 AND "
    "HAS_PERMS_BY_NAME(QUOTENAME(s.name) + '.' + QUOTENAME(o.name), 'OBJECT', 'EXECUTE') = 1 "
    "ORDER BY 1";
// The current user is left out, as acting as oneself gains nothing.
constexpr std::string_view kUsers =
    "SELECT name FROM sys.database_principals WHERE type IN ('S', 'U', 'E', 'C', 'K') AND name "
    "NOT IN ('guest', 'INFORMATION_SCHEMA', 'sys') AND name <> USER_NAME() AND "
    "HAS_PERMS_BY_NAME(name, 'USER', 'IMPERSONATE') = 1 ORDER BY name";
// The names starting with ## are principals SQL Server creates for its own use.
constexpr std::string_view kLogins =
    "SELECT name FROM sys.server_principals WHERE type IN ('S', 'U', 'E', 'C', 'K') AND name NOT "
    "LIKE '##%' AND name <> SUSER_SNAME() AND HAS_PERMS_BY_NAME(name, 'LOGIN', 'IMPERSONATE') = 1 "
    "ORDER BY name";

// Builds the list from kRoles, so a role added there is asked about without touching the SQL. The
// brackets in 'db[_]%' make the underscore literal: as a wildcard it would match "dbcreator" too
// and send that server role to IS_ROLEMEMBER. Server roles sort before database roles.
std::string RolesQuery() {
  std::vector<std::string> values;
  for (const Role& role : kRoles) values.push_back(ks::StrCat("('", role.name, "')"));
  return ks::StrCat(
      "SELECT r.name FROM (VALUES ", absl::StrJoin(values, ","),
      ") r(name) WHERE (r.name NOT LIKE 'db[_]%' AND IS_SRVROLEMEMBER(r.name) = 1) OR (r.name "
      "LIKE 'db[_]%' AND IS_ROLEMEMBER(r.name) = 1) ORDER BY CASE WHEN r.name LIKE 'db[_]%' THEN "
      "1 ELSE 0 END, r.name");
}

// An exact comparison that minds letter case, so `p` must already be in upper case.
bool OneOf(std::string_view p, std::initializer_list<std::string_view> names) {
  for (std::string_view name : names) {
    if (p == name) return true;
  }
  return false;
}

// Judges the permissions of `scope`; returns whether SHOWPLAN was among them.
bool JudgeScope(DriverConnection& conn, const Context& ctx, std::string_view scope,
                PrivilegeReport& report) {
  // The scope is written straight into the SQL text, so it must stay a fixed word; the callers
  // pass "SERVER" and "DATABASE". With NULL as the securable, the function lists rights on the
  // server or the current database itself.
  const std::vector<std::string> names =
      CollectStrings(conn, ctx,
                     ks::StrCat("SELECT DISTINCT permission_name FROM fn_my_permissions(NULL, '",
                                scope, "') ORDER BY 1"));
  bool showplan = false;
  for (const std::string& name : names) {
    // Noted separately because MssqlPermission gives no judgement for SHOWPLAN, so the report
    // would not show that it is held.
    if (absl::AsciiStrToUpper(absl::StripAsciiWhitespace(name)) == "SHOWPLAN") showplan = true;
    if (auto judged = MssqlPermission(scope, name)) {
      report.Add({.severity = judged->severity,
                  .privilege = name,
                  .object = scope == "DATABASE" ? "database" : "",
                  .detail = judged->detail});
    }
  }
  return showplan;
}

// Gathers the tables by right and adds one finding per right, not one per table: INSERT on three
// tables gives a single entry, "the login can insert rows in 3 table(s)". A right held on no table
// adds nothing.
void ObjectRights(DriverConnection& conn, const Context& ctx, PrivilegeReport& report) {
  constexpr std::array<std::string_view, 4> kRights = {"INSERT", "UPDATE", "DELETE", "ALTER"};
  std::array<std::vector<std::string>, 4> lists;
  for (const std::vector<Value>& row : AllRows(conn, ctx, kObjectRights)) {
    if (row.size() < 6) continue;
    for (size_t i = 0; i < kRights.size(); ++i) {
      // The first two columns are schema and table name, so right i sits in column 2 + i: UPDATE
      // is i = 1 and is read from column 3.
      if (Int(row[2 + i]) == 1) lists[i].push_back(ks::StrCat(Text(row[0]), ".", Text(row[1])));
    }
  }
  for (size_t i = 0; i < kRights.size(); ++i) {
    if (lists[i].empty()) continue;
    const std::string detail =
        kRights[i] == "ALTER"
            ? absl::StrFormat("the login can alter, truncate or drop %d table(s)", lists[i].size())
            : absl::StrFormat("the login can %s rows in %d table(s)",
                              absl::AsciiStrToLower(ToAbsl(kRights[i])), lists[i].size());
    report.Add({.severity = std::string(kSeverityBlock),
                .privilege = std::string(kRights[i]),
                .object = Summarise(lists[i]),
                .detail = detail});
  }
}

// Adds one blocking finding for the whole list, or none when the list is empty.
void AddNames(PrivilegeReport& report, std::string_view privilege,
              const std::vector<std::string>& names, std::string detail) {
  if (names.empty()) return;
  report.Add({.severity = std::string(kSeverityBlock),
              .privilege = std::string(privilege),
              .object = Summarise(names),
              .detail = std::move(detail)});
}

}  // namespace

// Judges one permission name, trimmed and in any case; nullopt means there is nothing to report.
// The order of the tests matters, because exact names that merely warn have to be met before the
// prefix tests that block. A name that no test knows is blocked, so a permission added by a newer
// server is reported rather than passed over.
std::optional<MssqlJudgement> MssqlPermission(std::string_view scope, std::string_view permission) {
  const std::string p = absl::AsciiStrToUpper(absl::StripAsciiWhitespace(ToAbsl(permission)));
  const std::string s = absl::AsciiStrToLower(ToAbsl(scope));
  const auto warn = [](std::string detail) {
    return MssqlJudgement{std::string(kSeverityWarn), std::move(detail)};
  };
  const auto block = [](std::string detail) {
    return MssqlJudgement{std::string(kSeverityBlock), std::move(detail)};
  };
  // The blank after VIEW keeps the match to whole words, as in "VIEW DEFINITION" or "VIEW SERVER
  // STATE".
  if (absl::StartsWith(p, "VIEW ") || OneOf(p, {"CONNECT", "CONNECT SQL", "SHOWPLAN", "REFERENCES",
                                                "SUBSCRIBE QUERY NOTIFICATIONS"})) {
    return std::nullopt;
  }
  if (p == "SELECT") {
    return warn(
        ks::StrCat("the login can read every table in the ", s, ", not only the exposed ones"));
  }
  if (p == "SELECT ALL USER SECURABLES")
    return warn("the login can read every table in every database");
  if (p == "UNMASK") return warn("the login sees data that dynamic data masking would hide");
  if (p == "CONNECT ANY DATABASE")
    return warn("the login can connect to every database on the server");
  // Has to stand before the CREATE prefix test, which would turn this warning into a block.
  if (OneOf(p, {"CREATE ANY DATABASE", "CREATE DATABASE"}))
    return warn("the login can create databases");
  if (OneOf(p, {"ADMINISTER BULK OPERATIONS", "ADMINISTER DATABASE BULK OPERATIONS"})) {
    return warn("the login can run bulk operations (writing still needs INSERT)");
  }
  if (OneOf(p, {"BACKUP DATABASE", "BACKUP LOG"})) {
    return warn("the login can take backups (a log backup affects the customer's backup chain)");
  }
  // "ALTER TRACE" is caught here ahead of the ALTER prefix test below, which would block it.
  if (OneOf(p, {"CHECKPOINT", "ALTER TRACE", "AUTHENTICATE", "AUTHENTICATE SERVER"})) {
    return warn(ks::StrCat("the login holds ", p, ", which does not change data"));
  }
  if (OneOf(p, {"INSERT", "UPDATE", "DELETE"})) {
    return block(
        ks::StrCat("the login can ", absl::AsciiStrToLower(p), " rows in every table of the ", s));
  }
  // Matches plain EXECUTE alone; "EXECUTE ANY EXTERNAL SCRIPT" goes on to the prefix test further
  // down.
  if (p == "EXECUTE") {
    return block(ks::StrCat("the login can execute every procedure in the ", s,
                            ", and procedures can write"));
  }
  if (OneOf(p, {"CONTROL", "CONTROL SERVER"})) {
    return block(ks::StrCat("the login has CONTROL and can change anything in the ", s));
  }
  if (p == "TAKE OWNERSHIP")
    return block("the login can take ownership of objects, and then change them");
  // The prefix also takes in the wide forms, such as "IMPERSONATE ANY LOGIN".
  if (absl::StartsWith(p, "IMPERSONATE")) {
    return block("the login can act as another principal, including ones that can write");
  }
  if (p == "SHUTDOWN") return block("the login can shut the server down");
  // Takes every ALTER form not met above, from plain "ALTER" to "ALTER ANY LOGIN".
  if (absl::StartsWith(p, "ALTER")) {
    return block(
        ks::StrCat("the login holds ", p, " and can change definitions, settings or permissions"));
  }
  if (absl::StartsWith(p, "CREATE")) {
    return block(ks::StrCat("the login holds ", p, " and can create objects in the ", s));
  }
  // The ending catches "UNSAFE ASSEMBLY" and "EXTERNAL ACCESS ASSEMBLY"; "ALTER ANY ASSEMBLY" and
  // "CREATE ASSEMBLY" were already taken by their prefixes.
  if (absl::StartsWith(p, "KILL") || absl::StartsWith(p, "EXECUTE ANY EXTERNAL") ||
      absl::EndsWith(p, "ASSEMBLY")) {
    return block(ks::StrCat("the login holds ", p));
  }
  return block(ks::StrCat("the login holds ", p, ", which is not known to be read-only"));
}

// Findings appear in the order of the steps: roles, server permissions, database permissions,
// table rights, procedures, then impersonation.
PrivilegeReport AuditMssql(DriverConnection& conn, const Context& ctx) {
  PrivilegeReport report;
  const auto who = AllRows(conn, ctx, "SELECT SUSER_SNAME(), USER_NAME()");
  if (!who.empty() && !who.front().empty()) report.login = Text(who.front()[0]);
  std::set<std::string> held;
  for (const std::string& name : CollectStrings(conn, ctx, RolesQuery())) {
    for (const Role& role : kRoles) {
      if (role.name != name) continue;
      held.insert(name);
      report.Add({.severity = std::string(role.severity),
                  .privilege = name,
                  .object = "",
                  .detail = std::string(role.detail)});
    }
  }
  // A sysadmin holds every permission, so listing them one by one would bury the role's own
  // finding. The same goes for db_owner within its database.
  const bool sysadmin = held.contains("sysadmin");
  const bool owner = held.contains("db_owner");
  if (!sysadmin) JudgeScope(conn, ctx, "SERVER", report);
  // JudgeScope adds its findings as a side effect and must stay last in this condition, so that it
  // is skipped for both roles. Its false result means SHOWPLAN is missing, which is then reported
  // as a finding of its own.
  if (!sysadmin && !owner && !JudgeScope(conn, ctx, "DATABASE", report)) {
    report.Add({.severity = std::string(kSeverityWarn),
                .privilege = "SHOWPLAN",
                .object = "database",
                .detail = std::string(kShowplanDetail)});
  }
  // Runs whatever roles are held, so a sysadmin's report also shows how many tables can be
  // written.
  ObjectRights(conn, ctx, report);
  const std::vector<std::string> procedures = CollectStrings(conn, ctx, kProcedures);
  AddNames(report, "EXECUTE", procedures,
           absl::StrFormat("the login can execute %d stored procedure(s), and procedures can write",
                           procedures.size()));
  const std::vector<std::string> users = CollectStrings(conn, ctx, kUsers);
  // Both roles can act as any database user anyway, so the list would add nothing to the role's
  // finding.
  if (!sysadmin && !owner) {
    AddNames(report, "IMPERSONATE", users, "the login can EXECUTE AS these database users");
  }
  const std::vector<std::string> logins = CollectStrings(conn, ctx, kLogins);
  // Only sysadmin is tested here: db_owner is a database role and gives no right over server
  // logins, so an owner's list still matters.
  if (!sysadmin) AddNames(report, "IMPERSONATE", logins, "the login can EXECUTE AS these logins");
  return report;
}

}  // namespace ks::live::connectors
