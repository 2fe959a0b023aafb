/*
 * Turns the data-source records into JSON, reads the two stored ones back, and holds the small
 * helpers for limits, names and totals. The public ToJson functions build on the ToJsonValue
 * overloads and the Put helpers, and keys come out in the order the statements add them. Reading
 * runs inside Reading, which turns JSON library exceptions into InvalidArgument, while Member and
 * ListMember supply a value for what is absent. Writer and reader depend on each other: a member
 * left out here must have a reader fallback equal to the value that was left out.
 */
#include "plugin/records.h"

#include <absl/strings/str_cat.h>

#include "base/errors.h"
#include "base/time.h"

namespace ks::plugin {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Adds `key` only when `value` is not empty (the "omitted when empty" members).
void PutText(ordered_json& out, const char* key, const std::string& value) {
  if (!value.empty()) out[key] = value;
}
void PutBool(ordered_json& out, const char* key, bool value) {
  if (value) out[key] = true;
}
// Zero alone is left out; a negative value is still written.
void PutInt(ordered_json& out, const char* key, int64_t value) {
  if (value != 0) out[key] = value;
}
// Written as a whole number of nanoseconds, so a 30 second timeout becomes 30000000000; a zero
// span is left out.
void PutSpan(ordered_json& out, const char* key, absl::Duration value) {
  if (value != absl::ZeroDuration()) out[key] = absl::ToInt64Nanoseconds(value);
}
// Lets PutList take lists of plain texts. It has to stand before that template: argument-dependent
// lookup for a std::string searches namespace std and would not find an overload declared later in
// this namespace.
ordered_json ToJsonValue(const std::string& text) { return text; }

ordered_json ToJsonValue(const TestedVersion& v) {
  ordered_json out{{"product", v.product}, {"name", v.name}, {"tier", v.tier}, {"label", v.label}};
  PutText(out, "advice", v.advice);
  return out;
}

ordered_json ToJsonValue(const SignInOption& v) {
  ordered_json out{{"id", v.id}, {"label", v.label}, {"help", v.help}, {"fields", v.fields}};
  PutText(out, "tier", v.tier);
  return out;
}

// The initial list stops after the title so that the optional "when" lands between "title" and
// "template" in the ordered output.
ordered_json ToJsonValue(const LoginScript& v) {
  ordered_json out{{"id", v.id}, {"title", v.title}};
  PutText(out, "when", v.when);
  out["template"] = v.template_text;
  return out;
}

ordered_json ToJsonValue(const Option& v) { return {{"value", v.value}, {"label", v.label}}; }

// An empty list leaves its key out. Lists whose key must appear even when empty, such as a table's
// "columns" or a report's "checks", are therefore built by hand as arrays instead of going through
// here.
template <class T>
void PutList(ordered_json& out, const char* key, const std::vector<T>& values) {
  if (values.empty()) return;
  ordered_json list = ordered_json::array();
  for (const T& value : values) list.push_back(ToJsonValue(value));
  out[key] = std::move(list);
}

ordered_json ToJsonValue(const Field& v) {
  ordered_json out{{"name", v.name}, {"label", v.label}, {"type", v.type}};
  PutBool(out, "required", v.required);
  PutText(out, "default", v.default_value);
  PutText(out, "help", v.help);
  PutList(out, "options", v.options);
  PutBool(out, "secret", v.secret);
  PutBool(out, "advanced", v.advanced);
  if (!v.show_if.empty()) out["show_if"] = v.show_if;
  PutBool(out, "keeps_secrets", v.keeps_secrets);
  return out;
}

ordered_json ToJsonValue(const Column& v) {
  ordered_json out{
      {"name", v.name}, {"db_type", v.db_type}, {"kind", v.kind}, {"nullable", v.nullable}};
  PutText(out, "comment", v.comment);
  PutText(out, "heading", v.heading);
  // Written even when it is -1 (unknown), unlike the filled estimate below, which is left out when
  // negative and comes back as -1 through the reader's fallback.
  out["distinct_estimate"] = v.distinct_estimate;
  if (v.filled_estimate >= 0) out["filled_estimate"] = v.filled_estimate;
  // The two bounds travel as a pair: if just one is known, neither is written. The years below
  // follow the same rule.
  if (v.least && v.most) {
    out["least"] = *v.least;
    out["most"] = *v.most;
  }
  if (v.first_year && v.last_year) {
    out["first_year"] = *v.first_year;
    out["last_year"] = *v.last_year;
  }
  PutBool(out, "personal", v.personal);
  PutList(out, "total_row_labels", v.total_row_labels);
  PutText(out, "date_order", v.date_order);
  PutText(out, "currency", v.currency);
  return out;
}

ordered_json ToJsonValue(const Table& v) {
  // Starts as a null value and becomes an object at the first key set. "name" is set
  // unconditionally, so the result is an object even for a table with no schema.
  ordered_json out;
  PutText(out, "schema", v.schema);
  out["name"] = v.name;
  PutText(out, "label", v.label);
  out["kind"] = v.kind;
  PutText(out, "comment", v.comment);
  out["row_estimate"] = v.row_estimate;
  ordered_json columns = ordered_json::array();
  for (const Column& column : v.columns) columns.push_back(ToJsonValue(column));
  out["columns"] = std::move(columns);
  return out;
}

ordered_json ToJsonValue(const Check& v) {
  ordered_json out{{"id", v.id}, {"label", v.label}, {"status", v.status}, {"detail", v.detail}};
  PutText(out, "advice", v.advice);
  PutInt(out, "ms", v.millis);
  return out;
}

ordered_json ToJsonValue(const ResultColumn& v) {
  return {{"name", v.name}, {"db_type", v.db_type}, {"kind", v.kind}};
}

// Readers of the stored forms. A missing member reads as its zero value, as the stored form
// leaves empty members out; a member of the wrong type is an error.
template <class T>
T Member(const json& object, const char* key, T fallback) {
  // A stored null counts as missing. On a value that is not an object, find gives end(), so a list
  // entry such as 5 reads as a record made of fallbacks rather than as an error.
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return fallback;
  return it->get<T>();
}

// A missing or empty time gives the Unix epoch, the same value the records start with; text that
// is present but does not parse is an error.
absl::Time TimeMember(const json& object, const char* key) {
  std::string text = Member<std::string>(object, key, "");
  if (text.empty()) return absl::UnixEpoch();
  std::optional<absl::Time> parsed = ParseRFC3339(text);
  if (!parsed) Errorf<InvalidArgument>("%s: %s is not an RFC 3339 time", key, text);
  return *parsed;
}

// Returns a reference, either into `object` or to the static empty list, so callers can loop over
// it without a copy; `object` must outlive the loop. Missing and null mean empty, but another type
// is an error.
const json& ListMember(const json& object, const char* key) {
  static const json kEmpty = json::array();
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return kEmpty;
  if (!it->is_array()) Errorf<InvalidArgument>("%s: not a list", key);
  return *it;
}

// Does not catch JSON type errors itself; it relies on running inside Reading, as SnapshotFromJson
// arranges.
Catalog CatalogFromJson(const json& object) {
  Catalog catalog;
  for (const json& t : ListMember(object, "tables")) {
    Table table;
    table.schema = Member<std::string>(t, "schema", "");
    table.name = Member<std::string>(t, "name", "");
    table.label = Member<std::string>(t, "label", "");
    table.kind = Member<std::string>(t, "kind", "");
    table.comment = Member<std::string>(t, "comment", "");
    table.row_estimate = Member<int64_t>(t, "row_estimate", 0);
    for (const json& c : ListMember(t, "columns")) {
      Column column;
      column.name = Member<std::string>(c, "name", "");
      column.db_type = Member<std::string>(c, "db_type", "");
      column.kind = Member<std::string>(c, "kind", "");
      column.nullable = Member<bool>(c, "nullable", false);
      column.comment = Member<std::string>(c, "comment", "");
      column.heading = Member<std::string>(c, "heading", "");
      // The fallback is -1, not 0, because 0 would claim a known count of no values.
      column.distinct_estimate = Member<int64_t>(c, "distinct_estimate", -1);
      column.filled_estimate = Member<int64_t>(c, "filled_estimate", -1);
      // More lenient than Member: a bound that is missing or not a number leaves both unknown
      // instead of failing the whole read. This also covers a NaN or infinite bound, which the
      // JSON library writes out as null.
      if (auto least = c.find("least"), most = c.find("most");
          least != c.end() && most != c.end() && least->is_number() && most->is_number()) {
        column.least = least->get<double>();
        column.most = most->get<double>();
      }
      // Both years must be stored as integers; 2019.5, or even 2019.0, parses as a floating-point
      // number and leaves the pair unset.
      if (auto first = c.find("first_year"), last = c.find("last_year");
          first != c.end() && last != c.end() && first->is_number_integer() &&
          last->is_number_integer()) {
        column.first_year = first->get<int>();
        column.last_year = last->get<int>();
      }
      column.personal = Member<bool>(c, "personal", false);
      for (const json& label : ListMember(c, "total_row_labels")) {
        // Entries that are not texts are skipped here, whereas a report's notes fail on them.
        if (label.is_string()) column.total_row_labels.push_back(label.get<std::string>());
      }
      column.date_order = Member<std::string>(c, "date_order", "");
      column.currency = Member<std::string>(c, "currency", "");
      table.columns.push_back(std::move(column));
    }
    catalog.tables.push_back(std::move(table));
  }
  return catalog;
}

// Runs `read` and passes its result on. A wrong type, such as "ok" holding "yes", makes the JSON
// library throw, and that becomes "reading test report: ..." here. The handler takes JSON
// exceptions alone, so errors raised with Errorf inside `read` keep their own text, which is why
// the "not an object" messages spell out the prefix themselves.
template <class F>
auto Reading(const char* what, F&& read) {
  try {
    return read();
  } catch (const json::exception& e) {
    Errorf<InvalidArgument>("reading %s: %s", what, e.what());
  }
}

}  // namespace

// Applying this twice gives the same result as once, since the defaults are not zero. For example,
// max_rows 0 becomes 5000, while -1 stays -1.
Limits WithDefaults(const Limits& limits) {
  Limits out = limits;
  if (out.connect_timeout == absl::ZeroDuration()) out.connect_timeout = kDefaultConnectTimeout;
  if (out.query_timeout == absl::ZeroDuration()) out.query_timeout = kDefaultQueryTimeout;
  if (out.max_rows == 0) out.max_rows = kDefaultMaxRows;
  if (out.max_concurrent == 0) out.max_concurrent = kDefaultMaxConcurrent;
  return out;
}

std::string Ref(const Table& table) {
  return table.schema.empty() ? table.name : absl::StrCat(table.schema, ".", table.name);
}

// Tables with an unknown estimate still count as tables and their columns still count, but they
// add no rows: estimates of 100, -1 and 50 give 3 tables and 150 rows.
CatalogSummary Summarise(const Catalog& catalog) {
  CatalogSummary summary;
  for (const Table& table : catalog.tables) {
    summary.tables++;
    summary.columns += static_cast<int>(table.columns.size());
    if (table.row_estimate > 0) summary.rows += table.row_estimate;
  }
  return summary;
}

// Uses find because operator[] would insert the key and cannot be called on a const map. A caller
// cannot tell an absent setting from one stored as empty.
std::string Config::Setting(std::string_view key) const {
  auto it = settings.find(std::string(key));
  return it == settings.end() ? std::string() : it->second;
}

std::string Dialect::Quote(std::string_view name) const {
  return quote_left + std::string(name) + quote_right;
}

ordered_json ToJson(const Description& v) {
  ordered_json out{
      {"id", v.id}, {"name", v.name}, {"kind", v.kind}, {"badge", v.badge}, {"summary", v.summary}};
  PutList(out, "tested", v.tested);
  PutList(out, "formats", v.formats);
  PutList(out, "sign_in", v.sign_in);
  ordered_json fields = ordered_json::array();
  for (const Field& field : v.fields) fields.push_back(ToJsonValue(field));
  out["fields"] = std::move(fields);
  PutText(out, "dba_needs", v.dba_needs);
  PutList(out, "login_scripts", v.login_scripts);
  PutList(out, "dba_steps", v.dba_steps);
  out["order"] = v.order;
  return out;
}

ordered_json ToJson(const Limits& v) {
  // Made an object explicitly because every member below may be left out; limits that are all zero
  // then give {} and not null.
  ordered_json out = ordered_json::object();
  PutSpan(out, "connect_timeout", v.connect_timeout);
  PutSpan(out, "query_timeout", v.query_timeout);
  PutInt(out, "max_rows", v.max_rows);
  PutInt(out, "max_concurrent", v.max_concurrent);
  PutInt(out, "full_scan_row_limit", v.full_scan_row_limit);
  PutInt(out, "max_estimated_rows", v.max_estimated_rows);
  return out;
}

ordered_json ToJson(const Catalog& v) {
  ordered_json tables = ordered_json::array();
  for (const Table& table : v.tables) tables.push_back(ToJsonValue(table));
  return {{"tables", std::move(tables)}};
}

ordered_json ToJson(const Snapshot& v) {
  ordered_json out{{"catalog", ToJson(v.catalog)}, {"read_only", v.read_only}};
  PutText(out, "server", v.server);
  out["tested_at"] = FormatRFC3339Nano(v.tested_at);
  // Left out when empty or not an object; the reader then keeps the record's default, an empty
  // object.
  if (v.extra.is_object() && !v.extra.empty()) out["extra"] = v.extra;
  return out;
}

ordered_json ToJson(const Dialect& v) {
  return {{"engine", v.engine},
          {"product", v.product},
          {"major", v.major},
          {"rules", v.rules},
          {"limit", v.limit},
          {"quote_left", v.quote_left},
          {"quote_right", v.quote_right}};
}

// Rows are arrays of cells without names, so a reader matches cells to "columns" by position.
// "duration" is in nanoseconds (1.5 ms is 1500000), unlike the millisecond "duration_ms" of a test
// report, and "estimated_rows" is written even at its default of -1.
ordered_json ToJson(const Result& v) {
  ordered_json columns = ordered_json::array();
  for (const ResultColumn& column : v.columns) columns.push_back(ToJsonValue(column));
  ordered_json rows = ordered_json::array();
  for (const Row& row : v.rows) {
    ordered_json cells = ordered_json::array();
    for (const json& cell : row) cells.push_back(ordered_json(cell));
    rows.push_back(std::move(cells));
  }
  ordered_json out{{"columns", std::move(columns)},
                   {"rows", std::move(rows)},
                   {"truncated", v.truncated},
                   {"duration", absl::ToInt64Nanoseconds(v.duration)},
                   {"sql", v.sql},
                   {"estimated_rows", v.estimated_rows}};
  PutList(out, "notes", v.notes);
  return out;
}

ordered_json ToJson(const Health& v) {
  return {
      {"status", v.status}, {"detail", v.detail}, {"checked_at", FormatRFC3339Nano(v.checked_at)}};
}

ordered_json ToJson(const TestReport& v) {
  ordered_json checks = ordered_json::array();
  for (const Check& check : v.checks) checks.push_back(ToJsonValue(check));
  ordered_json out{{"ok", v.ok}, {"checks", std::move(checks)}};
  PutText(out, "server", v.server);
  out["tables"] = v.tables;
  out["columns"] = v.columns;
  // Zero rows are left out while zero tables and columns are written; the reader's fallback of 0
  // makes the difference invisible after reading back.
  PutInt(out, "rows", v.rows);
  if (!v.environment.is_null()) out["environment"] = v.environment;
  PutList(out, "notes", v.notes);
  out["duration_ms"] = v.duration_ms;
  return out;
}

ordered_json ToJson(const Endpoint& v) {
  ordered_json out{{"host", v.host},
                   {"port", v.port},
                   {"proto", v.proto},
                   {"service", v.service},
                   {"purpose", v.purpose}};
  PutText(out, "encryption", v.encryption);
  PutText(out, "note", v.note);
  return out;
}

Snapshot SnapshotFromJson(const json& object) {
  return Reading("snapshot", [&] {
    if (!object.is_object()) Errorf<InvalidArgument>("reading snapshot: not an object");
    Snapshot snapshot;
    // A catalogue that is missing or not an object leaves the snapshot with no tables and raises
    // no error, but a "tables" member inside it that is not a list does fail.
    if (auto it = object.find("catalog"); it != object.end() && it->is_object()) {
      snapshot.catalog = CatalogFromJson(*it);
    }
    snapshot.read_only = Member<bool>(object, "read_only", false);
    snapshot.server = Member<std::string>(object, "server", "");
    snapshot.tested_at = TimeMember(object, "tested_at");
    if (auto it = object.find("extra"); it != object.end() && it->is_object()) snapshot.extra = *it;
    return snapshot;
  });
}

// The result's `snapshot` stays unset, since the JSON form does not hold one.
TestReport TestReportFromJson(const json& object) {
  return Reading("test report", [&] {
    if (!object.is_object()) Errorf<InvalidArgument>("reading test report: not an object");
    TestReport report;
    report.ok = Member<bool>(object, "ok", false);
    for (const json& c : ListMember(object, "checks")) {
      // Check is filled by position, so these must follow the order of its members: id, label,
      // status, detail, advice, millis. The first five are all texts, so a swapped pair would
      // still compile.
      report.checks.push_back(
          {Member<std::string>(c, "id", ""), Member<std::string>(c, "label", ""),
           Member<std::string>(c, "status", ""), Member<std::string>(c, "detail", ""),
           Member<std::string>(c, "advice", ""), Member<int64_t>(c, "ms", 0)});
    }
    report.server = Member<std::string>(object, "server", "");
    report.tables = Member<int>(object, "tables", 0);
    report.columns = Member<int>(object, "columns", 0);
    report.rows = Member<int64_t>(object, "rows", 0);
    // Copied as it is, whatever its JSON type; a stored null gives the same null that stands for
    // absent.
    if (auto it = object.find("environment"); it != object.end()) report.environment = *it;
    for (const json& note : ListMember(object, "notes"))
      report.notes.push_back(note.get<std::string>());
    report.duration_ms = Member<int64_t>(object, "duration_ms", 0);
    return report;
  });
}

}  // namespace ks::plugin
