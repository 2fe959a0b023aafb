// File: live/connectors/types.h
//
// The records every live connector speaks in: the connection settings and limits of one source,
// query results, the catalogue, what a server probe and a privilege audit found, and a plan's
// cost estimate. None of them is stored; the live plug-in converts them to its own records.
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "live/engine/engine.h"

namespace ks::live::connectors {

using engine::Engine;

// Time, row and concurrency limits of one source. Zero means "the default" (WithDefaults).
struct Limits {
  absl::Duration connect_timeout = absl::ZeroDuration();  // connecting and Ping; default 10 s
  absl::Duration query_timeout = absl::ZeroDuration();    // one query; Privileges, Introspect; 30 s
  int max_rows = 0;                                       // rows kept per query; default 5000
  int max_concurrent = 0;                                 // query slots; default 2
  int64_t max_estimated_rows = 0;   // rows a plan may read; 0 or less: no limit; never defaulted
  int64_t full_scan_row_limit = 0;  // largest table read in full; negative: no check; 1,000,000

  // A copy in which every field that is exactly zero (but max_estimated_rows) takes its default.
  Limits WithDefaults() const;
};

// The sign-in settings of a SQL Server source beside its user and password (which stay in
// Config): which kind of sign-in, and the settings that kind uses. Other engines leave it empty.
struct Auth {
  std::string mode;  // the sign-in kind; "" is the SQL Server login
  std::string spn;   // the server's service principal name, when the derived one does not fit
  std::string krb5_config;
  std::string keytab;
  std::string cred_cache;
  std::string realm;
  std::string tenant_id;
  std::string app_id;
  std::string certificate_path;

  // A copy keeping the mode and only the fields that mode uses.
  Auth Normalized() const;
  // "required", "optional" or "" (the mode takes no secret).
  std::string Secret() const;
  // Whether the user-name field must be filled.
  bool UserRequired() const;
};

struct Config {
  std::string name;  // the source's name, for the caller
  Engine engine;
  std::string host;
  int port = 0;
  std::string database;
  std::string user;
  std::string password;                       // a secret: never logged or shown
  std::map<std::string, std::string> params;  // driver parameters by name
  std::vector<std::string> schemas;           // empty: the login's default schemas
  Limits limits;
  bool read_uncommitted = false;
  Auth auth;  // SQL Server only
};

// One result value, normalised: SQL NULL, integer, float, text, yes/no or a point in time.
using Value = std::variant<std::monostate, int64_t, double, std::string, bool, absl::Time>;

struct ResultColumn {
  std::string name;
  std::string db_type;  // the driver's type name: "INT4", "NUMERIC", "VARCHAR"
};

struct Result {
  std::vector<ResultColumn> columns;
  std::vector<std::vector<Value>> rows;
  bool truncated = false;  // more rows existed than were kept
  absl::Duration duration = absl::ZeroDuration();
  std::string sql;  // exactly as sent, row cap included
};

struct Column {
  std::string name;
  std::string data_type;
  bool nullable = true;
  std::string comment;
  int64_t distinct_estimate = -1;  // -1: unknown
};

struct ForeignKey {
  std::string name;
  std::vector<std::string> columns;
  std::string ref_schema;
  std::string ref_table;
  std::vector<std::string> ref_columns;  // in the order of `columns`
};

struct Table {
  std::string schema;
  std::string name;
  std::string kind;  // "table" or "view"
  std::string comment;
  int64_t row_estimate = -1;  // -1: the engine has none
  std::vector<Column> columns;
  std::vector<std::string> primary_key;
  std::vector<ForeignKey> foreign_keys;
};

struct Catalog {
  std::vector<Table> tables;
  std::vector<std::string> routines;  // sorted, no duplicates
  absl::Time fetched_at;
};

// One fact of a server's environment: `id` is matched against the support matrix, `value` shown.
struct Fact {
  std::string id;
  std::string value;
};

// What a connection test learnt of a server.
struct Environment {
  std::string family;  // "postgres", "mysql", "mariadb", "mssql", "oracle"
  std::string product;
  int major = 0;
  int minor = 0;
  std::string release;
  std::string edition;
  std::optional<Fact> hosting;
  std::vector<Fact> topology;
  std::optional<Fact> connect_with;
  std::optional<Fact> sign_in;
  std::optional<bool> encrypted;
  std::optional<Fact> encryption;
  std::string charset;
  std::string time_zone;
};

struct ServerInfo {
  Engine engine;
  std::string version;  // as the server reports it
  int major = 0;
  std::string product;  // "PostgreSQL 16"
  bool replica = false;
  std::vector<std::string> notes;
  std::optional<Environment> env;
};

inline constexpr std::string_view kSeverityBlock = "block";
inline constexpr std::string_view kSeverityWarn = "warn";
inline constexpr std::string_view kSeverityInfo = "info";
inline constexpr std::string_view kVerdictReadOnly = "read_only";
inline constexpr std::string_view kVerdictWriteCapable = "write_capable";

struct Finding {
  std::string severity;   // "block", "warn" or "info"
  std::string privilege;  // the right, role or membership
  std::string object;     // what it applies to, often summarised; may be empty
  std::string detail;     // one sentence for the user
};

struct PrivilegeReport {
  std::string login;
  std::string verdict = std::string(kVerdictReadOnly);
  std::vector<Finding> findings;

  // Appends `finding`; a "block" finding makes the verdict "write_capable" for good.
  void Add(Finding finding);
};

struct FullScan {
  std::string object;  // "schema.table"
  int64_t rows = 0;    // the table's estimated size
};

struct PlanEstimate {
  int64_t rows_read = 0;
  std::vector<FullScan> full_scans;
  double cost = 0;  // in the engine's own units
};

}  // namespace ks::live::connectors
