/*
 * Builds the settings record in two stages: the sources are merged as plain text into one map,
 * where a later source overwrites an earlier one key by key, and `Parse` then converts and checks
 * the result. Values are judged only after merging, so a bad one in the file does not matter once
 * the environment or an override replaces it. `Parse` gathers its problems and throws once at the
 * end. The single-key readers skip the record and give a default or no value where `Load` would
 * throw.
 */
#include "settings/settings.h"

#include <absl/strings/ascii.h>
#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>

#include <cstdlib>
#include <filesystem>
#include <limits>

#include "base/errors.h"
#include "base/files.h"
#include "base/strings.h"
#include "base/text.h"
#include "brand/brand.h"
#include "settings/editing.h"

extern char** environ;

namespace ks::settings {

namespace {

// Measured on the raw line, before blanks and a carriage return are trimmed; a line of exactly
// 65536 bytes still passes.
constexpr size_t kMaxLineBytes = 64 * 1024;
// A settings file is a few kilobytes; anything far larger is not one.
constexpr size_t kMaxFileBytes = 16 << 20;
constexpr int64_t kBytesPerMB = 1048576;

std::string Get(const Values& values, const std::string& key) {
  auto it = values.find(key);
  return it == values.end() ? std::string() : it->second;
}

// An empty value counts as absent. Since `Load` lets an empty text overwrite an earlier layer,
// KS_MODEL= in the environment cancels the file's model and brings back the built-in default.
std::string TextOr(const Values& values, const std::string& key, std::string_view fallback) {
  std::string v = Get(values, key);
  return v.empty() ? std::string(fallback) : v;
}

// Joins and cleans a path the way the data-folder paths are written: no "." or ".."
// segments, no doubled or trailing separators.
std::string Join(std::string_view dir, std::string_view name) {
  // The path operator drops `dir` when `name` is absolute, so callers pass relative names.
  std::filesystem::path p = std::filesystem::path(dir) / std::string(name);
  // Normalising works on the text alone: the disk is not touched and symbolic links are not
  // resolved. "/srv//data/" with "logs" gives "/srv/data/logs".
  std::string out = p.lexically_normal().string();
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out.empty() ? "." : out;
}

std::string EnvOrEmpty(const char* name) {
  const char* v = std::getenv(name);
  return v == nullptr ? std::string() : std::string(v);
}

// Multiplies without overflowing: a count too large for the unit saturates.
int64_t SaturatingMul(int64_t value, int64_t unit) {
  // Dividing first keeps the test itself from overflowing. With the megabyte unit, 8796093022207
  // is the largest count that is still multiplied. `value` must not be negative and `unit` must be
  // positive; `Parse` passes only counts that `number` has accepted.
  if (value > std::numeric_limits<int64_t>::max() / unit)
    return std::numeric_limits<int64_t>::max();
  return value * unit;
}

// The value of a settings line after its "=", with quotes and notes handled.
std::string LineValue(std::string_view raw) {
  std::string_view v = TrimAsciiSpace(raw);
  if (!v.empty() && (v[0] == '"' || v[0] == '\'')) {
    // The first matching quote ends the value and the rest of the line is dropped, so "a # b" in
    // quotes keeps its "#". There are no escapes. Without a closing quote the text is returned
    // whole, opening quote included, and no note is cut off.
    size_t close = v.find(v[0], 1);
    if (close != std::string_view::npos) return std::string(v.substr(1, close - 1));
    return std::string(v);
  }
  if (!v.empty() && v[0] == '#') return "";
  // A "#" starts a note only after a blank or tab: a#b # note gives a#b. The loop begins at 1
  // because it looks one character back; a "#" in first place was handled above.
  for (size_t i = 1; i < v.size(); ++i) {
    if (v[i] == '#' && (v[i - 1] == ' ' || v[i - 1] == '\t')) {
      return std::string(TrimAsciiSpace(v.substr(0, i)));
    }
  }
  return std::string(v);
}

}  // namespace

// The digits are gathered as an unsigned magnitude and the sign is applied last, because the
// smallest int64_t has a magnitude one larger than the largest. Empty text and a lone sign are
// refused.
std::optional<int64_t> ParseWholeNumber(std::string_view text) {
  std::string_view digits = text;
  bool negative = false;
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
    negative = digits[0] == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : digits) {
    if (!absl::ascii_isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    uint64_t digit = static_cast<uint64_t>(c - '0');
    // Keeps the magnitude at or below 2^63 before multiplying. For 9223372036854775808 the last
    // step compares 922337203685477580 with (2^63 - 8) / 10, which is equal, so it passes here and
    // is then accepted only with a minus sign.
    if (value > (static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + 1 - digit) / 10) {
      return std::nullopt;
    }
    value = value * 10 + digit;
  }
  uint64_t max = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  if (negative) {
    if (value > max + 1) return std::nullopt;
    // The magnitude 2^63 does not fit int64_t, so it cannot be cast and negated like the others.
    return value == max + 1 ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(value);
  }
  if (value > max) return std::nullopt;
  return static_cast<int64_t>(value);
}

// Entries go into `out` as they are read. When a later line throws, the keys of the lines before
// it are already there.
void ParseEnvText(std::string_view text, std::string_view name, Values& out) {
  size_t line_no = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = next;
    // Blank and comment lines are counted too, so the number in a message matches what an editor
    // shows.
    ++line_no;
    if (line.size() > kMaxLineBytes) {
      throw InvalidArgument(
          absl::StrFormat("%s line %d: the line is longer than 64 KiB", name, line_no));
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = TrimAsciiSpace(line);
    if (line.empty() || line[0] == '#') continue;
    if (line.starts_with("export ")) line.remove_prefix(7);
    // Splits at the first "=", so a value may contain further ones.
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      throw InvalidArgument(absl::StrFormat("%s line %d: expected KEY=value", name, line_no));
    }
    std::string key(TrimAsciiSpace(line.substr(0, eq)));
    out[key] = LineValue(line.substr(eq + 1));
  }
}

void ReadEnvFile(const std::string& path, Values& out) {
  ParseEnvText(ReadFile(path, kMaxFileBytes), path, out);
}

// The whole file is parsed for one key, so a malformed line anywhere in it gives nullopt even when
// `key` itself is well written.
std::optional<std::string> FileValue(const std::string& path, std::string_view key) {
  Values values;
  try {
    ReadEnvFile(path, values);
  } catch (const std::exception&) {  // a file that cannot be read holds no value, as a missing one
    return std::nullopt;
  }
  auto it = values.find(std::string(key));
  if (it == values.end() || it->second.empty()) return std::nullopt;
  return it->second;
}

std::optional<std::string> Lookup(const std::string& path, std::string_view key) {
  std::string env = EnvOrEmpty(std::string(key).c_str());
  // An empty variable falls through to the file here, whereas in `Load` it replaces the file's
  // value.
  if (!env.empty()) return env;
  if (path.empty()) return std::nullopt;
  return FileValue(path, key);
}

// Text that is not a number quietly gives the default here; `Parse` reports the same text as a
// problem.
int64_t MaxUploadBytes() {
  auto n = ParseWholeNumber(EnvOrEmpty("KS_MAX_UPLOAD_BYTES"));
  return n && *n >= 1 ? *n : kDefaultMaxUploadBytes;
}

std::optional<std::string> CheckAddress(std::string_view key, std::string_view value) {
  auto malformed = [&] {
    return absl::StrFormat("%s=%s must be host:port (for example 0.0.0.0:%d)", key, Quote(value),
                           8930);
  };
  std::string_view host, port;
  if (!value.empty() && value[0] == '[') {
    size_t close = value.find(']');
    // The port follows the closing bracket directly, after the value's last colon.
    if (close == std::string_view::npos || close + 1 != value.rfind(':')) return malformed();
    host = value.substr(1, close - 1);
    port = value.substr(close + 2);
    if (host.find_first_of("[]") != std::string_view::npos) return malformed();
  } else {
    size_t colon = value.rfind(':');
    if (colon == std::string_view::npos) return malformed();
    host = value.substr(0, colon);
    port = value.substr(colon + 1);
    // An IPv6 address needs brackets: ::1:8930 splits into host ::1, whose colons are refused
    // here. An empty host, as in :8930, passes.
    if (host.find_first_of(":[]") != std::string_view::npos) return malformed();
  }
  if (port.find_first_of("[]") != std::string_view::npos) return malformed();
  // The order matters: stoi runs only on one to five digits, so it can neither throw nor overflow.
  bool port_ok =
      !port.empty() && port.size() <= 5 &&
      std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
      std::stoi(std::string(port)) <= 65535;
  if (!port_ok) {
    return absl::StrFormat("%s=%s: the port must be a number from 1 to 65535", key, Quote(value));
  }
  // Only the characters are tested; the name is not looked up.
  if (host.find_first_of(" /\\") != std::string_view::npos) {
    return absl::StrFormat("%s=%s: %s is not a host name or IP address", key, Quote(value),
                           Quote(host));
  }
  return std::nullopt;
}

std::string DesktopDataDir() {
  const brand::Brand& b = brand::Current();
  std::string local = EnvOrEmpty("LOCALAPPDATA");
  if (!local.empty()) return Join(local, b.data_folder);
  std::string xdg = EnvOrEmpty("XDG_DATA_HOME");
  // The XDG rules ignore a relative XDG_DATA_HOME.
  if (!xdg.empty() && xdg[0] == '/') return Join(xdg, b.data_folder_linux);
  std::string home = EnvOrEmpty("HOME");
  // Without HOME the folder falls under /.local/share.
  return Join(Join(home.empty() ? "/" : home, ".local/share"), b.data_folder_linux);
}

std::string ServerDataDir() {
  const brand::Brand& b = brand::Current();
  std::string program_data = EnvOrEmpty("ProgramData");
  if (!program_data.empty()) return Join(program_data, b.data_folder);
  return Join("/var/lib", b.data_folder_linux);
}

// Only a missing file is forgiven; an unreadable or malformed one throws before the environment is
// looked at.
Settings Load(const std::string& path, const Values& overrides) {
  Values values;
  if (!path.empty()) {
    try {
      ReadEnvFile(path, values);
    } catch (const NotFound&) {
      // A missing settings file leaves every key to the environment and the defaults.
    }
  }
  for (char** env = environ; env != nullptr && *env != nullptr; ++env) {
    std::string_view entry(*env);
    if (!entry.starts_with("KS_")) continue;
    size_t eq = entry.find('=');
    if (eq == std::string_view::npos) continue;
    // Keys are stored unchecked. `Parse` asks only for the keys it knows, so an unknown KS_ name
    // has no effect and is not reported.
    values[std::string(entry.substr(0, eq))] = std::string(entry.substr(eq + 1));
  }
  for (const auto& [key, value] : overrides) values[key] = value;
  Settings s = Parse(values);
  // Set after parsing, since `Parse` sees only the map and cannot know the path.
  s.file = path;
  return s;
}

Settings Parse(const Values& values) {
  std::vector<std::string> problems;
  Settings s;
  s.listen = TextOr(values, "KS_LISTEN", "127.0.0.1:8930");
  s.manager_listen = TextOr(values, "KS_MANAGER_LISTEN", "127.0.0.1:8931");
  std::string plain_http = absl::AsciiStrToLower(Get(values, "KS_MANAGER_PLAIN_HTTP"));
  s.manager_plain_http = plain_http == "1" || plain_http == "true";
  // Case is ignored, so TRUE turns it on. Empty means off, and any other word, such as yes, is a
  // problem.
  if (!plain_http.empty() && !s.manager_plain_http && plain_http != "0" && plain_http != "false") {
    problems.push_back(absl::StrFormat("KS_MANAGER_PLAIN_HTTP=%s: one of 1, 0",
                                       Quote(Get(values, "KS_MANAGER_PLAIN_HTTP"))));
  }
  s.data_dir = Get(values, "KS_DATA_DIR");
  if (s.data_dir.empty()) s.data_dir = ServerDataDir();
  s.tls_cert = Get(values, "KS_TLS_CERT");
  s.tls_key = Get(values, "KS_TLS_KEY");
  s.ollama_url = TextOr(values, "KS_OLLAMA_URL", "http://127.0.0.1:11434");
  s.model = TextOr(values, "KS_MODEL", "qwen3-coder-next:latest");
  s.embed_model = TextOr(values, "KS_EMBED_MODEL", "nomic-embed-text");

  // Records a problem and returns the default so that parsing can go on and find further ones.
  // KS_SESSION_HOURS=-5 is reported once: the default 12 takes its place and the range checks
  // below stay quiet. The default never reaches a caller, as the recorded problem makes `Parse`
  // throw.
  auto number = [&](const char* key, int64_t fallback) {
    std::string text = Get(values, key);
    if (text.empty()) return fallback;
    auto n = ParseWholeNumber(text);
    if (!n || *n < 0) {
      problems.push_back(absl::StrFormat("%s=%s is not a whole number", key, Quote(text)));
      return fallback;
    }
    return *n;
  };
  int64_t per_hour_user = number("KS_QUESTIONS_PER_HOUR_USER", 60);
  int64_t per_hour_power = number("KS_QUESTIONS_PER_HOUR_POWER_USER", 200);
  int64_t per_hour_admin = number("KS_QUESTIONS_PER_HOUR_ADMIN", 0);
  int64_t session_hours = number("KS_SESSION_HOURS", 12);
  s.max_upload_bytes = number("KS_MAX_UPLOAD_BYTES", kDefaultMaxUploadBytes);
  int64_t result_minutes = number("KS_RESULT_TTL_MINUTES", 60);
  int64_t result_mb = number("KS_RESULT_MAX_MB", 512);
  int64_t idle_minutes = number("KS_DESKTOP_IDLE_MINUTES", 10);
  int64_t backup_hours = number("KS_BACKUP_HOURS", 24);
  s.backup_keep = number("KS_BACKUP_KEEP", 7);

  s.questions_per_hour = {
      {"user", per_hour_user}, {"power_user", per_hour_power}, {"admin", per_hour_admin}};
  // absl durations saturate instead of wrapping around on absurdly large values.
  s.session_ttl = absl::Hours(session_hours);
  s.result_ttl = absl::Minutes(result_minutes);
  s.result_max_bytes = SaturatingMul(result_mb, kBytesPerMB);
  s.desktop_idle = absl::Minutes(idle_minutes);
  s.backup_every = absl::Hours(backup_hours);

  s.log_dir = Get(values, "KS_LOG_DIR");
  // Needs `data_dir` already settled, default included, because the log folder lies inside it
  // unless set.
  if (s.log_dir.empty()) s.log_dir = Join(s.data_dir, "logs");

  s.syslog_addr = Get(values, "KS_SYSLOG_ADDR");
  s.syslog_transport = TextOr(values, "KS_SYSLOG_TRANSPORT", "tls");
  s.syslog_ca = Get(values, "KS_SYSLOG_CA");
  s.syslog_cert = Get(values, "KS_SYSLOG_CERT");
  s.syslog_key = Get(values, "KS_SYSLOG_KEY");
  s.syslog_facility = TextOr(values, "KS_SYSLOG_FACILITY", "local0");
  s.syslog_level = TextOr(values, "KS_SYSLOG_LEVEL", "info");

  for (const char* key : {"KS_SYSLOG_TRANSPORT", "KS_SYSLOG_FACILITY", "KS_SYSLOG_LEVEL"}) {
    // Checks the text as given and not the filled-in default, so an unset key passes. These three
    // keys must stay in the editable table, as `ServerItem` gives nullptr for a key it lacks.
    if (auto problem = ServerItem(key)->Check(Get(values, key))) problems.push_back(*problem);
  }
  // Syslog has no default address, so empty must be let through; the two listen addresses below
  // are never empty and are checked unconditionally.
  if (!s.syslog_addr.empty()) {
    if (auto problem = CheckAddress("KS_SYSLOG_ADDR", s.syslog_addr)) problems.push_back(*problem);
  }
  // True when exactly one of the two is set; both or neither is fine.
  if (s.syslog_cert.empty() != s.syslog_key.empty()) {
    problems.push_back("KS_SYSLOG_CERT and KS_SYSLOG_KEY must be set together");
  }
  try {
    // The reader throws at its first bad entry, so the proxies list adds at most one problem per
    // run.
    s.trusted_proxies = ParseProxies(Get(values, "KS_TRUSTED_PROXIES"));
  } catch (const InvalidArgument& e) {
    problems.push_back(e.what());
  }
  if (s.tls_cert.empty() != s.tls_key.empty()) {
    problems.push_back("KS_TLS_CERT and KS_TLS_KEY must be set together");
  }
  if (auto problem = CheckAddress("KS_LISTEN", s.listen)) problems.push_back(*problem);
  if (auto problem = CheckAddress("KS_MANAGER_LISTEN", s.manager_listen))
    problems.push_back(*problem);
  if (s.session_ttl <= absl::ZeroDuration())
    problems.push_back("KS_SESSION_HOURS must be at least 1");
  // Also catches an hour count so large that the duration has saturated.
  if (s.session_ttl > absl::Hours(kMaxSessionHours)) {
    problems.push_back(absl::StrFormat("KS_SESSION_HOURS must be at most %d", kMaxSessionHours));
  }
  if (s.result_ttl <= absl::ZeroDuration())
    problems.push_back("KS_RESULT_TTL_MINUTES must be at least 1");
  if (s.backup_keep < 1) problems.push_back("KS_BACKUP_KEEP must be at least 1");

  if (!problems.empty()) {
    throw InvalidArgument(ks::StrCat("settings: ", absl::StrJoin(problems, "; ")));
  }
  return s;
}

// These names are the layout of the data folder on disk: after changing one, the method no longer
// points at what an existing folder holds under the old name.
std::string Settings::DbPath() const { return Join(data_dir, "app.db"); }
std::string Settings::VaultKeyPath() const { return Join(data_dir, "vault.key"); }
std::string Settings::FilesDir() const { return Join(data_dir, "files"); }
std::string Settings::ResultsDir() const { return Join(data_dir, "results"); }
std::string Settings::BackupDir() const { return Join(data_dir, "backups"); }
std::string Settings::TempDir() const { return Join(data_dir, "tmp"); }
std::string Settings::ManagerDir() const { return Join(data_dir, "manager"); }
std::string Settings::FirstAdminPasswordFile() const {
  return Join(data_dir, "initial-admin-password.txt");
}

SyslogOptions Settings::Syslog(std::string_view app_name) const {
  // Filled by position, and the fields are all strings, so the order must follow `SyslogOptions`
  // exactly; two swapped entries would still compile.
  return SyslogOptions{syslog_addr, syslog_transport, syslog_ca,    syslog_cert,
                       syslog_key,  syslog_facility,  syslog_level, std::string(app_name),
                       ""};
}

}  // namespace ks::settings
