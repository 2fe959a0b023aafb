// File: manager/upgrades.h
//
// The Manager's upgrade state: the package waiting in the staging folder (`Staged`), kept in
// memory and in "manager/staging/upgrade.json" below the data folder, the current or last run
// (manager/upgrade-last.json), the scheduler's wake-up and the one long task under way. The
// upgrade lock guards the records, and every write of the state files happens while it is held.
//
// Thread safety: callers take the lock with Lock() and pass it to the *Locked operations.
//
// Example:
//   std::unique_lock lock = m.upgrades().Lock();
//   if (m.upgrades().staged(lock)) ...
#pragma once

#include <absl/time/time.h>

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>

#include "manager/upgrade_run.h"
#include "release/patch.h"

namespace ks::manager {

// The most bytes a server package may have: 300 MiB.
inline constexpr int64_t kMaxPackageBytes = 314572800;

// The package waiting to be installed.
struct Staged {
  std::string file;  // "pkg-<suffix>/<name>", relative to the staging folder
  std::string name;
  int64_t bytes = 0;
  std::string sha256;
  absl::Time uploaded_at;
  std::string from;
  std::string to;
  std::string fingerprint;
  int64_t files = 0;
  std::string notes;
  std::optional<release::Patch> patch;
  std::string patch_summary;
  std::optional<absl::Time> scheduled_at;
  std::string scheduled_by;

  nlohmann::ordered_json ToJson() const;
  // The record of upgrade.json; nullopt when it does not read or names no file.
  static std::optional<Staged> FromJson(const nlohmann::json& j);
  // The sub-folder of the staging folder that holds the package.
  std::string Folder() const;
};

class Upgrades {
 public:
  using Lock = std::unique_lock<std::mutex>;

  // `staging` is the staging folder ("<data>/manager/staging").
  explicit Upgrades(std::string staging) : staging_(std::move(staging)) {}

  const std::string& staging_dir() const { return staging_; }
  Lock Take() { return Lock(mu_); }

  // REQUIRES: `lock` holds this state's lock (for all three).
  std::optional<Staged>& staged(const Lock& lock);
  // Writes the waiting package to upgrade.json, or removes it when none waits. Errors are
  // ignored: the state in memory stands.
  void SaveStagedLocked(const Lock& lock);
  // Removes the waiting package's folder, forgets it and writes the state.
  void DropStagedLocked(const Lock& lock);
  std::optional<UpgradeRun>& run(const Lock& lock);
  // The previous program's version as last read, by the file's size and modification time.
  struct VersionCache {
    int64_t size = -1;
    std::filesystem::file_time_type mtime;
    std::string version;
  };
  VersionCache& version_cache(const Lock& lock);
  // Writes the run to upgrade-last.json when there is one; errors are ignored.
  void SaveRunLocked(const Lock& lock);

  // Reads the state files at start: a record of upgrade.json whose file is in the staging
  // folder becomes the waiting package; a run record left "restarting" gains "restarted", and
  // one left "running" becomes "failed".
  void Load();

  // Wakes the scheduler without waiting; one pending wake-up is enough.
  void Kick();
  // Waits until `timeout` passes, a Kick or the stop; then clears the wake-up.
  void WaitKick(std::stop_token stop, absl::Duration timeout);

  // Runs `task` as the one long task (an upgrade run or a return); the previous one, which
  // the busy slot shows has ended, is joined first. The task ends with this record.
  void StartTask(std::function<void(std::stop_token)> task);

 private:
  const std::string staging_;
  std::mutex mu_;
  std::optional<Staged> staged_;   // guarded by mu_
  std::optional<UpgradeRun> run_;  // guarded by mu_
  bool kicked_ = false;            // guarded by mu_
  VersionCache prev_;              // guarded by mu_
  std::condition_variable_any kick_;
  std::mutex task_mu_;
  std::jthread task_;  // guarded by task_mu_; declared last, so joined first
};

}  // namespace ks::manager
