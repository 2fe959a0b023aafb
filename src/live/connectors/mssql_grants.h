// File: live/connectors/mssql_grants.h
//
// The privilege audit of a SQL Server login: the fixed server and database roles it holds,
// its effective permissions at server and database level, its write rights on tables and
// views, the procedures it may run and the principals it may act as, each judged by fixed
// rules into "block" or "warn" findings. Any statement that fails ends the audit with its
// error; no partial report is returned.
//
// Example:
//   PrivilegeReport report = AuditMssql(*conn, ctx);  // report.verdict: "read_only"
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/context.h"
#include "live/connectors/driver.h"
#include "live/connectors/types.h"

namespace ks::live::connectors {

PrivilegeReport AuditMssql(DriverConnection& conn, const Context& ctx);

// The judgement of one effective permission held in `scope` ("SERVER" or "DATABASE").
struct MssqlJudgement {
  std::string severity;  // "block" or "warn"
  std::string detail;
};
// Nullopt for a permission that only reads or views (CONNECT, SHOWPLAN, VIEW ...). A name
// no rule lets through counts as a way to change something.
std::optional<MssqlJudgement> MssqlPermission(std::string_view scope, std::string_view permission);

}  // namespace ks::live::connectors
