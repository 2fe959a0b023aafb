// File: settings/settings.h
//
// The process settings. Every process reads them once at start into one `Settings` record from
// four layers, each overriding the one before: built-in defaults, a settings file of KEY=value
// lines, the environment variables whose names begin with "KS_", and overrides given by the
// caller. A record is built whole by `Load` or `Parse` and never changed afterwards, so tasks
// share it for reading without locking.
//
// Example:
//   ks::settings::Settings s = ks::settings::Load("/etc/kestrane-3/kestrane.env", {});
//   std::string db = s.DbPath();

#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/prefix.h"

namespace ks::settings {

// A map from settings key to its text, as read from a file, the environment or a caller.
using Values = std::map<std::string, std::string>;

// What syslog forwarding needs from the settings.
struct SyslogOptions {
  std::string addr;
  std::string transport;
  std::string ca_file;
  std::string cert_file;
  std::string key_file;
  std::string facility;
  std::string level;
  std::string app_name;
  std::string hostname;
};

struct Settings {
  std::string listen;
  std::string manager_listen;
  // The Manager may serve plain HTTP on an address beyond this machine (KS_MANAGER_PLAIN_HTTP).
  bool manager_plain_http = false;
  std::string data_dir;
  std::string log_dir;
  std::string tls_cert;
  std::string tls_key;
  std::string ollama_url;
  std::string model;
  std::string embed_model;
  absl::Duration session_ttl;
  // Questions per hour by role ("user", "power_user", "admin"); 0 means no limit.
  std::map<std::string, int64_t> questions_per_hour;
  int64_t max_upload_bytes = 0;
  absl::Duration result_ttl;
  int64_t result_max_bytes = 0;
  absl::Duration desktop_idle;  // zero means never
  absl::Duration backup_every;  // zero means no automatic backups
  int64_t backup_keep = 0;
  std::vector<Prefix> trusted_proxies;
  std::string syslog_addr;
  std::string syslog_transport;
  std::string syslog_ca;
  std::string syslog_cert;
  std::string syslog_key;
  std::string syslog_facility;
  std::string syslog_level;
  // The settings file this record was loaded from (kept even when the file did not exist).
  std::string file;

  // Paths inside the data folder, cleaned.
  std::string DbPath() const;
  std::string VaultKeyPath() const;
  std::string FilesDir() const;
  std::string ResultsDir() const;
  std::string BackupDir() const;
  std::string TempDir() const;
  std::string ManagerDir() const;
  std::string FirstAdminPasswordFile() const;

  // The syslog forwarding options with `app_name` and an empty host name.
  SyslogOptions Syslog(std::string_view app_name) const;

  // The current value of one of the editable keys as text (see settings/editing.h); the empty
  // text for any other key.
  std::string Value(std::string_view key) const;
};

// Reads `path` (when not empty), then the KS_ environment, then `overrides`, and parses the
// result. A missing file is no error. Throws ks::InvalidArgument listing every problem
// ("settings: a; b"), or the file's read error.
Settings Load(const std::string& path, const Values& overrides);

// Parses one map of keys into a record. Throws ks::InvalidArgument "settings: a; b" naming
// every problem in the order found; no partial record is returned.
Settings Parse(const Values& values);

// Reads a settings file into `out`, later lines replacing earlier ones. Throws ks::NotFound
// when the file does not exist, ks::InvalidArgument for a line without "=" or a line over
// 64 KiB, and other read failures as they come.
void ReadEnvFile(const std::string& path, Values& out);

// Parses settings-file text into `out`; `name` names the file in messages.
void ParseEnvText(std::string_view text, std::string_view name, Values& out);

// The value of `key` in a settings file; nullopt when the file cannot be read or the key is
// absent or empty. Never throws.
std::optional<std::string> FileValue(const std::string& path, std::string_view key);

// The environment's value of `key` when not empty, else `FileValue` when `path` is not empty.
std::optional<std::string> Lookup(const std::string& path, std::string_view key);

// KS_MAX_UPLOAD_BYTES from the environment only; 209715200 when missing, not a number or
// below 1.
int64_t MaxUploadBytes();

// The host:port check. Returns the problem text, or nullopt when the value is acceptable.
// Port 0 passes here.
std::optional<std::string> CheckAddress(std::string_view key, std::string_view value);

// The default data folders of the two editions. On Windows-style environments
// (LOCALAPPDATA, ProgramData set) they lie under those folders with the brand's folder name;
// otherwise under the XDG data folder (desktop) and /var/lib (server) with the brand's Linux
// folder name.
std::string DesktopDataDir();
std::string ServerDataDir();

// Reads one whole number as the settings file writes it: an optional sign and decimal digits
// that fit 64 bits. nullopt otherwise.
std::optional<int64_t> ParseWholeNumber(std::string_view text);

inline constexpr int64_t kDefaultMaxUploadBytes = 209715200;
// The longest sign-in, in hours: longer ones would outlive any sensible idle policy, and huge
// ones put every expiry beyond the years a stored time can write.
inline constexpr int64_t kMaxSessionHours = 720;

}  // namespace ks::settings
