// File: store/sources.h
//
// Configured data sources in `sources`, the groups each is opened to (`source_groups`) and
// what its last successful test found (`source_snapshots`). Secret fields (passwords, keys)
// are sealed by the vault bound to the source's plug-in, the field and the endpoint
// (store/source_binding.h): a password never follows a source to another server, database or
// login, and a sealed value copied to another row does not open. Plain secrets are never
// written to the database or to JSON. Thread-safe.
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/source_binding.h"
#include "store/store.h"

namespace ks::store {

inline constexpr std::string_view kDefaultSchedule = "daily 06:00";
inline constexpr size_t kMaxStatusDetailBytes = 500;

// Who sees a source or a board.
struct Visibility {
  std::string min_role = {};         // "user", "power_user" or "admin"
  std::vector<int64_t> groups = {};  // ascending when read from the store
};

struct Source {
  int64_t id = 0;
  std::string name;
  std::string plugin;
  SourceSettings settings;
  SourceSettings secrets;  // plain values; filled only when opening was asked for
  std::vector<std::string> secret_names;
  bool enabled = false;
  Visibility visibility;
  std::string schedule;
  std::string status;  // "not_tested", "healthy", "failing" or "off"
  std::string status_detail;
  std::optional<absl::Time> checked_at;
  int64_t created_by = 0;
  absl::Time created_at;
  absl::Time updated_at;
};

struct SourceSave {
  std::string name = {};
  std::string plugin = {};  // used on creation only
  SourceSettings settings = {};
  SourceSettings secrets = {};  // an empty value leaves that field unchanged
  std::vector<std::string> clear_secrets = {};
  bool enabled = false;
  Visibility visibility = {};  // an empty min_role means "admin"
  std::string schedule = {};   // empty: the default
  int64_t by = 0;
};

struct SourceSnapshot {
  int64_t source_id = 0;
  std::string snapshot = {};  // raw JSON
  std::string report = {};    // raw JSON
  int64_t tables = 0;
  int64_t columns = 0;
  int64_t rows = 0;
  std::string server = {};
  absl::Time tested_at = {};
};

struct SourceUsage {
  int64_t columns = 0;
  int64_t rules = 0;
  int64_t measures = 0;
  int64_t corrections = 0;
  int64_t verified = 0;
  int64_t saved_views = 0;
  int64_t saved_answers = 0;
  int64_t board_tiles = 0;
  int64_t brief_cards = 0;
  int64_t questions = 0;
};

// JSON forms; secrets and the raw snapshot are never written.
nlohmann::ordered_json ToJson(const Source& source);
nlohmann::ordered_json ToJson(const SourceSnapshot& snapshot);
nlohmann::ordered_json ToJson(const SourceUsage& usage);

// Throws InvalidArgument ("a name for chat is required", "the kind of source is required",
// "unknown role %q"), AlreadyExists for a taken name, "group %d: not found".
Source CreateSource(Store& store, const SourceSave& save);
Source UpdateSource(Store& store, int64_t source_id, const SourceSave& save);
// Throws NotFound; with open_secrets, "source %q, %s: <vault error>" for a value that does not
// open.
Source FindSource(Store& store, int64_t source_id, bool open_secrets);
// Every source without secrets, ordered by name (ASCII case ignored).
std::vector<Source> Sources(Store& store);
// Whether any source exists: one indexed probe, for callers that need no listing.
bool AnySource(Store& store);
bool AnySourceOn(Conn& conn);
void DeleteSource(Store& store, int64_t source_id);
SourceUsage SourceUsageOf(Store& store, int64_t source_id);

// Records a test's outcome; a disabled source stays "off". The detail is cut to 500 bytes.
void SetSourceStatus(Store& store, int64_t source_id, std::string_view status,
                     std::string_view detail);
void SaveSnapshot(Store& store, const SourceSnapshot& snapshot);
void DropSnapshot(Store& store, int64_t source_id);
// Throws NotFound when the source has none.
SourceSnapshot FindSnapshot(Store& store, int64_t source_id);
// Counts, server and test time of every source that has a snapshot.
std::map<int64_t, SourceSnapshot> Snapshots(Store& store);
// "table.column" of the source's published dictionary rows marked personal.
std::set<std::string> PersonalColumns(Store& store, int64_t source_id);

// The last test report whatever its outcome ("{}" for an empty one).
void SaveLastReport(Store& store, int64_t source_id, std::string_view report);
// Throws NotFound for an unknown source; nothing when no report was stored.
std::optional<std::pair<std::string, std::optional<absl::Time>>> LastReport(Store& store,
                                                                            int64_t source_id);
// Throws NotFound for an unknown source; updated_at is left alone.
void SetSourceSchedule(Store& store, int64_t source_id, std::string_view schedule);
// Replaces the settings, keeping the secrets when the endpoint is unchanged and dropping them
// all when it changed. Status, snapshot and report are left alone.
void SetSourceSettings(Store& store, int64_t source_id, const SourceSettings& settings);

}  // namespace ks::store
