/*
 * Gathers a report on the running program, its computer, model, sources and disk use as JSON, and
 * renders such a report as plain text. EnvironmentReport calls one helper per section and redacts
 * the assembled tree as its last step; EnvironmentText then walks a finished report with WriteText
 * and Scalar. Several helpers turn a failed read into a default, an empty list or a zero, so that
 * part of the report can be thin without the whole failing.
 */
#include "app/environment.h"

#include <absl/strings/str_cat.h>
#include <sys/utsname.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "app/app.h"
#include "base/strings.h"
#include "base/time.h"
#include "brand/brand.h"
#include "logging/redact.h"
#include "plugin/records.h"
#include "store/sources.h"
#include "store/store.h"

namespace ks::app {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr std::string_view kSupportMatrixVerified = "30 September 2026";
// Printed by EnvironmentText only; the JSON report does not carry this sentence.
constexpr std::string_view kNoSecretsLine =
    "Passwords, API keys, database hosts and logins are never included in this report.";

// A file that cannot be measured counts as 0, so the figure does not tell a missing file from an
// empty one.
int64_t FileSizeOf(const fs::path& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  return ec ? 0 : static_cast<int64_t>(size);
}

// The desktop flag is checked first, so KS_SERVICE matters only for a server. "systemd" gives
// "server, run as a service (systemd)"; an unset or different value gives plain "server".
std::string Edition(bool desktop) {
  if (desktop) return "desktop";
  const char* service = std::getenv("KS_SERVICE");
  const std::string manager = service == nullptr ? "" : service;
  if (manager == "systemd" || manager == "launchd") {
    return "server, run as a service (" + manager + ")";
  }
  return "server";
}

// Chosen when the program is compiled, so it names the build's target.
std::string Architecture() {
#if defined(__x86_64__)
  return "amd64";
#elif defined(__aarch64__)
  return "arm64";
#else
  return "unknown";
#endif
}

std::string OsVersion() {
  utsname name{};
  return ::uname(&name) == 0 ? std::string(name.release) : "";
}

// An absent time becomes JSON null, which Scalar later prints as a dash.
json TimeOrNull(const std::optional<absl::Time>& t) {
  return t ? json(FormatRFC3339Nano(*t)) : json();
}

json Program(App& app) {
  const settings::Settings& cfg = app.settings();
  return {{"version", app.version()},
          {"edition", Edition(app.desktop())},
          {"data_folder", cfg.data_dir},
          {"log_folder", cfg.log_dir},
          {"listen", cfg.listen},
          {"tls", !cfg.tls_cert.empty()},
          {"settings_file", cfg.file},
          {"schema_version", app.store().SchemaVersion()},
          {"uptime_seconds", absl::ToInt64Seconds(app.Uptime())},
          {"support_matrix_verified", kSupportMatrixVerified}};
}

json Computer() {
  return {{"os", "linux"},
          {"arch", Architecture()},
          {"cpus", std::thread::hardware_concurrency()},
          {"os_version", OsVersion()},
          {"compiler", absl::StrCat("GCC ", __VERSION__)}};
}

json Model(App& app) {
  std::map<std::string, std::string> stored;
  try {
    stored = app.store().Settings();
  } catch (const std::exception&) {
    // Best effort: a report of the environment shows the defaults rather than failing.
  }
  // An empty stored value counts as missing. With "model.provider" stored as "", the report shows
  // "ollama"; when the settings could not be read, every key takes its fallback.
  auto value = [&](const std::string& key, const std::string& fallback) {
    auto found = stored.find(key);
    return found == stored.end() || found->second.empty() ? fallback : found->second;
  };
  const settings::Settings& cfg = app.settings();
  return {{"provider", value("model.provider", "ollama")},
          {"model", value("model.model", cfg.model)},
          {"embed_model", value("model.embed_model", cfg.embed_model)}};
}

// Lists each source with its basic state and adds figures from its snapshot when there is one.
// Failures are handled at two levels: if either bulk read fails the list is empty, but an
// unreadable test report costs only that source's report keys.
json Sources(App& app) {
  json list = json::array();
  std::vector<store::Source> sources;
  std::map<int64_t, store::SourceSnapshot> snapshots;
  try {
    sources = store::Sources(app.store());
    snapshots = store::Snapshots(app.store());
  } catch (const std::exception&) {
    // Best effort: a report of the environment lists no sources rather than failing.
    return list;
  }
  for (const store::Source& source : sources) {
    json entry = {{"name", source.name},
                  {"plugin", source.plugin},
                  {"enabled", source.enabled},
                  {"status", source.status},
                  {"checked_at", TimeOrNull(source.checked_at)},
                  {"visible_to_min_role", source.visibility.min_role},
                  {"groups", source.visibility.groups.size()}};
    // A source without a snapshot keeps just the keys set above, so readers of the report must
    // treat the rest as optional.
    auto snapshot = snapshots.find(source.id);
    if (snapshot != snapshots.end()) {
      const store::SourceSnapshot& found = snapshot->second;
      entry["server"] = found.server;
      entry["tables"] = found.tables;
      entry["columns"] = found.columns;
      entry["rows"] = found.rows;
      entry["tested_at"] = FormatRFC3339Nano(found.tested_at);
      try {
        const std::string stored = store::FindSnapshot(app.store(), source.id).report;
        const plugin::TestReport report = plugin::TestReportFromJson(json::parse(stored));
        entry["environment"] = report.environment;
        json checks = json::array();
        for (const plugin::Check& check : report.checks) {
          // Copies only the identifier and status of a check, leaving its other details out of the
          // report.
          checks.push_back({{"check", check.id}, {"status", check.status}});
        }
        entry["checks"] = std::move(checks);
        entry["notes"] = report.notes;
      } catch (const std::exception&) {
        // Best effort: a report that does not read back leaves these keys out.
      }
    }
    list.push_back(std::move(entry));
  }
  return list;
}

// Each figure is measured on its own, so a folder lying inside the data folder is counted in both
// and the figures should not be added up.
json Disk(App& app) {
  const settings::Settings& cfg = app.settings();
  return {{"data_folder_bytes", FolderSize(cfg.data_dir)},
          {"app_db_bytes", FileSizeOf(cfg.DbPath())},
          {"files_bytes", FolderSize(cfg.FilesDir())},
          {"results_bytes", FolderSize(cfg.ResultsDir())},
          {"logs_bytes", cfg.log_dir.empty() ? 0 : FolderSize(cfg.log_dir)},
          {"max_upload_bytes", app.MaxUpload()}};
}

// Appends a value depth first, indenting two more spaces per level. {"a":{"b":1},"c":[]} becomes
// "a:", then "  b: 1", then "c: (none)". An empty object or array passed in directly adds nothing,
// because "(none)" is written by the enclosing object.
void WriteText(std::string& out, const json& value, const std::string& indent) {
  auto nested = [](const json& v) { return (v.is_object() || v.is_array()) && !v.empty(); };
  if (value.is_object()) {
    for (const auto& [key, item] : value.items()) {  // nlohmann::json keeps keys in byte order
      if (nested(item)) {
        absl::StrAppend(&out, indent, key, ":\n");
        WriteText(out, item, indent + "  ");
      } else if (item.is_object() || item.is_array()) {
        absl::StrAppend(&out, indent, key, ": (none)\n");
      } else {
        absl::StrAppend(&out, indent, key, ": ", Scalar(item), "\n");
      }
    }
  } else if (value.is_array()) {
    size_t number = 0;
    for (const json& item : value) {
      // Counts every item, scalars too, so ["x", {"k":true}] prints "- x", "- 2" and "  k: true".
      ++number;
      if (item.is_object() || item.is_array()) {
        absl::StrAppend(&out, indent, "- ", number, "\n");
        WriteText(out, item, indent + "  ");
      } else {
        absl::StrAppend(&out, indent, "- ", Scalar(item), "\n");
      }
    }
  } else {
    absl::StrAppend(&out, indent, Scalar(value), "\n");
  }
}

}  // namespace

// Used both to build the report and to find its section again, so the two must agree; a report
// made under another key would show the program heading with nothing below it.
std::string ProgramKey() {
  return brand::Current().IsDefault() ? std::string(brand::kDefaultId) : "program";
}

// Adds up the files below the folder without throwing. A folder that cannot be opened gives 0, and
// an error while walking ends the loop with the total so far.
int64_t FolderSize(const fs::path& folder) {
  int64_t total = 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(
           folder, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // A separate error code keeps one unreadable entry from ending the walk, which stops on `ec`.
    std::error_code entry_ec;
    if (!it->is_directory(entry_ec) && !entry_ec) total += FileSizeOf(it->path());
  }
  return total;
}

std::string Scalar(const json& value) {
  if (value.is_null()) return "—";
  if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_integer()) return value.dump();
  if (value.is_number_float()) {
    const double number = value.get<double>();
    // Whole numbers print without a fraction, so 3.0 gives "3". The bound of 1e18 keeps the cast
    // within the range of int64_t.
    if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 1e18) {
      return std::to_string(static_cast<int64_t>(number));
    }
    char buffer[64];
    auto scientific =
        std::to_chars(buffer, buffer + sizeof(buffer), number, std::chars_format::scientific);
    const std::string text(buffer, scientific.ptr);
    const size_t e = text.find('e');
    // The scientific form is written first to learn the exponent. 0.25 gives "2.5e-01", exponent
    // -1, and is rewritten as "0.25"; 0.00001 has exponent -5 and stays "1e-05"; 1234567.5 has
    // exponent 6 and stays "1.2345675e+06". Infinity and NaN contain no "e" and count as exponent
    // 0.
    const int exponent = e == std::string::npos ? 0 : std::stoi(text.substr(e + 1));
    if (exponent < -4 || exponent >= 6) return text;
    // Overwrites the buffer, which is fine because `text` holds its own copy. The exponent limits
    // also keep the fixed form short enough for the buffer.
    auto fixed = std::to_chars(buffer, buffer + sizeof(buffer), number, std::chars_format::fixed);
    return std::string(buffer, fixed.ptr);
  }
  return value.dump();
}

json EnvironmentReport(App& app, std::string_view generated_by) {
  json report = {{"report", brand::Product() + " environment report"},
                 {"generated_at", FormatRFC3339(absl::Now())},
                 {"generated_by", generated_by},
                 {ProgramKey(), Program(app)},
                 {"computer", Computer()},
                 {"model", Model(app)},
                 {"sources", Sources(app)},
                 {"disk", Disk(app)}};
  // Must stay after the last section is added, since whatever joins the report later would miss
  // the redaction.
  logging::RedactJsonValue(report);
  return report;
}

std::string EnvironmentText(const json& report) {
  auto text = [&](const char* key) {
    auto found = report.find(key);
    return found == report.end() ? std::string() : Scalar(*found);
  };
  const std::string product = brand::Product();
  std::string out = StrCat(product, " environment report\nGenerated ", text("generated_at"), " by ",
                           text("generated_by"), "\n", kNoSecretsLine, "\n");
  // This array sets the order of the sections in the text, because the JSON object sorts its keys.
  const std::pair<std::string, std::string> sections[] = {{ProgramKey(), product},
                                                          {"computer", "Computer"},
                                                          {"model", "AI model"},
                                                          {"sources", "Data sources"},
                                                          {"disk", "Disk"}};
  for (const auto& [key, title] : sections) {
    absl::StrAppend(&out, "\n== ", title, "\n");
    // A section absent from the report still gets its heading, with nothing under it.
    auto found = report.find(key);
    if (found != report.end()) WriteText(out, *found, "");
  }
  return out;
}

}  // namespace ks::app
