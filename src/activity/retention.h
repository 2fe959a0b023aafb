// File: activity/retention.h
//
// How long the activity record is kept, and the daily work that keeps it so:
// model request and reply texts leave first (after `ai_text_days`), entries
// with their model calls and flags later (after `keep_days`), each removal
// preceded by a signed zip of what is about to go when `zip_before_remove` is
// set; a zip of each past month is written once; zips older than
// `keep_zip_months` leave the zip folder; and the hash chain is checked.
//
// A zip written before removal covers only what no earlier such zip covered:
// the end of the last one is kept in the setting "activity.removal_zipped_until".
//
// Dates and month boundaries are those of the given time zone; stored times
// are UTC. Thread-safe: Daily runs its work at most once per local day.
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "activity/recorder.h"
#include "base/errors.h"

namespace ks::activity {

// A settings value out of range; the text reads "activity settings: ...".
class SettingsError : public InvalidArgument {
 public:
  using InvalidArgument::InvalidArgument;
};

struct RetentionSettings {
  int keep_days = 365;
  int ai_text_days = 90;
  bool zip_before_remove = true;
  std::string schedule = "monthly";  // "monthly" or "off"
  int keep_zip_months = 12;          // 0 keeps zips for ever
  std::string folder = {};           // shown, never saved
  std::string key_fingerprint = {};  // shown, never saved
};

nlohmann::ordered_json ToJson(const RetentionSettings& settings);

// The stored settings; a missing or unreadable value reads as its default.
RetentionSettings ReadRetentionSettings(store::Store& store);
// Checks and stores the five saved settings, by `by`. Throws SettingsError for
// the first value out of range; nothing is stored then.
void SaveRetentionSettings(store::Store& store, std::string_view by,
                           const RetentionSettings& settings);

// One zip of the activity zip folder.
struct ZipItem {
  std::string name;
  int64_t bytes = 0;
  absl::Time at;  // modification time
};

// The zips of `dir` (plain files whose names end in ".zip"), newest first; a folder that
// cannot be read gives none.
std::vector<ZipItem> ZipsIn(const std::filesystem::path& dir);

// Writes the signed zip `name` into the zip folder covering [from, to);
// returns its path. Throws on failure, leaving no partial file.
using ZipWriter = std::function<std::filesystem::path(const std::string& name, absl::Time from,
                                                      absl::Time to, std::string_view made_by)>;

class Retention {
 public:
  // `recorder` (with its store and zip folder) must outlive this.
  Retention(Recorder& recorder, ZipWriter write_zip, absl::TimeZone zone);

  // Runs Daily at once (by the store's clock) and then every 10 minutes until
  // `stop` is requested.
  void Run(std::stop_token stop);
  // The daily work, once per local day from 02:00. True when it ran.
  bool Daily(absl::Time now);
  // Zips (when set) and removes what is past its time. Throws on failure.
  void Retain(absl::Time now);
  // Zips the previous local month once, when it has entries. Throws on failure.
  void MonthlyBackup(absl::Time now);
  // Removes the zips older than keep_zip_months; returns how many.
  int PruneZips(absl::Time now);
  // The zips of the folder, newest first.
  std::vector<ZipItem> Backups() const;

 private:
  void ZipBeforeRemoval(absl::Time now, absl::Time text_cut);

  Recorder& recorder_;
  store::Store& store_;
  const ZipWriter write_zip_;
  const absl::TimeZone zone_;
  std::mutex mu_;
  std::string last_day_;  // guarded by mu_
};

}  // namespace ks::activity
