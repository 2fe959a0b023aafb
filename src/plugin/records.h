// File: plugin/records.h
//
// The records that pass through the data-source contract: what a kind describes of itself,
// the configuration a source is opened with, its limits, the catalogue and snapshot a test
// finds, query results, test reports, health and network endpoints.
//
// Snapshot and TestReport are stored as JSON by the application (the snapshot is handed back
// to the source at every later opening), so their JSON forms are stored formats: keep the keys.
// All records are plain values, safe to copy and to share read-only between threads.
//
// Example:
//   ks::plugin::Limits limits = ks::plugin::WithDefaults(config.limits);
//   auto [tables, columns, rows] = ks::plugin::Summarise(snapshot.catalog);
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ks::plugin {

// Kind of a source: "file" (the files source) or "live" (a live database).
inline constexpr std::string_view kKindFile = "file";
inline constexpr std::string_view kKindLive = "live";

// Column kinds.
inline constexpr std::string_view kColumnDate = "date";
inline constexpr std::string_view kColumnBool = "bool";
inline constexpr std::string_view kColumnNumber = "number";
inline constexpr std::string_view kColumnText = "text";
inline constexpr std::string_view kColumnOther = "other";

// Check statuses of a test step.
inline constexpr std::string_view kCheckPass = "pass";
inline constexpr std::string_view kCheckFail = "fail";
inline constexpr std::string_view kCheckWarn = "warn";
inline constexpr std::string_view kCheckSkip = "skip";

// The detail of a step that an earlier failure made pointless.
inline constexpr std::string_view kSkipDetail = "Not checked: fix the step above first.";

struct TestedVersion {
  std::string product;
  std::string name;
  std::string tier;
  std::string label;
  std::string advice;
};

struct SignInOption {
  std::string id;
  std::string label;
  std::string help;
  std::vector<std::string> fields;
  std::string tier;
};

struct LoginScript {
  std::string id;
  std::string title;
  std::string when;
  std::string template_text;  // JSON key "template"
};

struct Option {
  std::string value;
  std::string label;
};

// One setting of a kind's form; the settings travel as texts keyed by `name`.
struct Field {
  std::string name;
  std::string label;
  std::string type;  // "text", "number", "select", "password", "textarea", "bool", "file"
  bool required = false;
  std::string default_value;  // JSON key "default"
  std::string help;
  std::vector<Option> options;
  bool secret = false;
  bool advanced = false;
  std::map<std::string, std::vector<std::string>> show_if;
  bool keeps_secrets = false;
};

// What a kind shows in the source form and in the list of kinds.
struct Description {
  std::string id;  // registry key and stored plug-in name ("files" for the files source)
  std::string name;
  std::string kind;  // kKindFile or kKindLive
  std::string badge;
  std::string summary;
  std::vector<TestedVersion> tested;
  std::vector<std::string> formats;  // file extensions with their leading dot
  std::vector<SignInOption> sign_in;
  std::vector<Field> fields;
  std::string dba_needs;
  std::vector<LoginScript> login_scripts;
  std::vector<std::string> dba_steps;
  int order = 0;  // lowest first; the files kind has 0
};

// Per-source limits; a zero field takes its default through WithDefaults.
struct Limits {
  absl::Duration connect_timeout = absl::ZeroDuration();
  absl::Duration query_timeout = absl::ZeroDuration();
  int max_rows = 0;
  int max_concurrent = 0;
  int64_t full_scan_row_limit = 0;  // live sources only
  int64_t max_estimated_rows = 0;   // live sources only
};

inline constexpr absl::Duration kDefaultConnectTimeout = absl::Seconds(10);
inline constexpr absl::Duration kDefaultQueryTimeout = absl::Seconds(30);
inline constexpr int kDefaultMaxRows = 5000;
inline constexpr int kDefaultMaxConcurrent = 2;

// A copy in which each of the four general limits that is exactly zero takes its default;
// other values, negative ones included, are kept; the plan limits are copied unchanged.
Limits WithDefaults(const Limits& limits);

struct Column {
  std::string name;
  std::string db_type;
  std::string kind;  // kColumn*
  bool nullable = false;
  std::string comment;
  // The heading the source gave the column where it differs from `name` (a file's header cell
  // "Won\n(PG)" of won_pg); empty otherwise.
  std::string heading;
  int64_t distinct_estimate = -1;  // -1 when unknown
  int64_t filled_estimate = -1;    // rows with a value; -1 when unknown
  // A number column's smallest and largest value, when the source measured them (loaded files
  // do; live databases leave them unknown).
  std::optional<double> least;
  std::optional<double> most;
  // The years of a date column's earliest and latest value, when the source measured them
  // (loaded files do; live databases leave them unknown).
  std::optional<int> first_year;
  std::optional<int> last_year;
  bool personal = false;
  // A loaded file's cells of this column that label rows whose figures add up the other rows
  // (a closing row named after the whole, such as a country under its districts); empty when
  // none was found.
  std::vector<std::string> total_row_labels;
  // How a loaded file's all-number dates of this column were read: "dmy", "mdy" or "" when the
  // load was given no order.
  std::string date_order;
  // The ISO code of the currency a loaded file's amounts of this column were written in ("GBP"
  // for cells "£1,200"); empty when none was.
  std::string currency;
};

struct Table {
  std::string schema;  // empty where the source has none
  std::string name;    // as queries must write it
  std::string label;
  std::string kind;  // "dataset" for a loaded file
  std::string comment;
  int64_t row_estimate = 0;  // 0 or less when unknown
  std::vector<Column> columns;
};

// "schema.name", or the bare name when the schema is empty.
std::string Ref(const Table& table);

struct Catalog {
  std::vector<Table> tables;
};

struct CatalogSummary {
  int tables = 0;
  int columns = 0;
  int64_t rows = 0;  // over the tables whose estimate is above 0
};
CatalogSummary Summarise(const Catalog& catalog);

// What the last test that could read the source's tables found; stored with the source.
struct Snapshot {
  Catalog catalog;
  bool read_only = false;
  std::string server;
  absl::Time tested_at = absl::UnixEpoch();
  nlohmann::json extra = nlohmann::json::object();  // read back only by the kind's own source
};

// What a source is validated and opened with; never written out.
struct Config {
  std::string name;
  std::map<std::string, std::string> settings;  // a missing key reads as empty
  std::map<std::string, std::string> secrets;
  Limits limits;
  std::map<std::string, bool> personal;  // "table.column" -> true for marked columns
  std::optional<Snapshot> snapshot;
  bool desktop = false;

  // The setting `key`, or "" when absent.
  std::string Setting(std::string_view key) const;
};

// How to write SQL for a source.
struct Dialect {
  std::string engine;
  std::string product;
  int major = 0;
  std::string rules;  // one rule per line
  std::string limit;  // "LIMIT", "TOP" or "FETCH FIRST"
  std::string quote_left;
  std::string quote_right;

  // quote_left + name + quote_right, joined as they are.
  std::string Quote(std::string_view name) const;
};

struct QueryOptions {
  int max_rows = 0;  // a positive value below the source's limit lowers it for this query
};

struct ResultColumn {
  std::string name;
  std::string db_type;
  std::string kind;
};

using Row = std::vector<nlohmann::json>;

struct Result {
  std::vector<ResultColumn> columns;
  std::vector<Row> rows;
  bool truncated = false;
  absl::Duration duration = absl::ZeroDuration();
  std::string sql;
  int64_t estimated_rows = -1;
  std::vector<std::string> notes;
};

struct Health {
  std::string status;  // "healthy" or "failing"
  std::string detail;
  absl::Time checked_at = absl::UnixEpoch();
};

struct Check {
  std::string
      id;  // "reached", "found_data", and for live kinds "signed_in", "read_only", "version"
  std::string label;
  std::string status;  // kCheck*
  std::string detail;
  std::string advice;
  int64_t millis = 0;
};

struct TestReport {
  bool ok = false;
  std::vector<Check> checks;
  std::string server;
  int tables = 0;
  int columns = 0;
  int64_t rows = 0;
  nlohmann::json environment;  // null when absent
  std::vector<std::string> notes;
  int64_t duration_ms = 0;
  std::optional<Snapshot> snapshot;  // never written out
};

struct Endpoint {
  std::string host;
  int port = 0;
  std::string proto;
  std::string service;
  std::string purpose;
  std::string encryption;
  std::string note;
};

// JSON forms. Members marked "omitted when empty" in the records' contract are left out when
// empty; times are RFC 3339 with up to nine fraction digits, spans whole nanoseconds.
nlohmann::ordered_json ToJson(const Description& description);
nlohmann::ordered_json ToJson(const Limits& limits);
nlohmann::ordered_json ToJson(const Catalog& catalog);
nlohmann::ordered_json ToJson(const Snapshot& snapshot);
nlohmann::ordered_json ToJson(const Dialect& dialect);
nlohmann::ordered_json ToJson(const Result& result);
nlohmann::ordered_json ToJson(const Health& health);
nlohmann::ordered_json ToJson(const TestReport& report);
nlohmann::ordered_json ToJson(const Endpoint& endpoint);

// Reads a stored snapshot or report back; throws ks::InvalidArgument on a malformed value.
Snapshot SnapshotFromJson(const nlohmann::json& json);
TestReport TestReportFromJson(const nlohmann::json& json);

}  // namespace ks::plugin
