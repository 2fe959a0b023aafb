// File: live/connectors/oracle_privileges.h
//
// The privilege audit of an Oracle login: its effective system privileges, schema privileges,
// enabled and dormant roles, object privileges on other schemas' objects and the tables it
// owns, each judged by fixed tables and rules into "block", "warn" or "info" findings. A
// failing statement ends the audit with its error (only a release without schema privileges
// is passed over); no partial report is returned.
//
// The judging functions are pure and safe from any thread.
//
// Example:
//   PrivilegeReport report = AuditOracle(conn, ctx);  // report.verdict: "read_only"
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/context.h"
#include "live/connectors/driver.h"
#include "live/connectors/types.h"

namespace ks::live::connectors {

// The audit on `conn`, whose session settings are applied. Failures pass unclassified.
PrivilegeReport AuditOracle(DriverConnection& conn, const Context& ctx);

// A judgement: both empty when the privilege gives no finding.
struct OracleJudgement {
  std::string severity;
  std::string detail;
};

// A system privilege (trimmed and upper-cased first). A name no rule knows is "block".
OracleJudgement OracleSystemPrivilege(std::string_view privilege);

// A privilege held on every object of `schema`.
OracleJudgement OracleSchemaPrivilege(std::string_view privilege, std::string_view schema);

// An object privilege, as the database names it, held on `count` objects of `type` ("" when
// the objects' type is not known).
OracleJudgement OracleObjectPrivilege(std::string_view privilege, int count, std::string_view type);

// The (privilege, schema) pairs of the session's schema privileges; none on releases that have
// no schema privileges (the view is missing there).
std::vector<std::pair<std::string, std::string>> OracleSessionSchemaPrivs(DriverConnection& conn,
                                                                          const Context& ctx);

// `privileges` in report order: the writing ones first (INSERT, UPDATE, DELETE, ALTER, INDEX,
// WRITE, DEQUEUE, as far as present), then the others in binary order.
std::vector<std::string> SortedPrivileges(std::vector<std::string> privileges);

}  // namespace ks::live::connectors
