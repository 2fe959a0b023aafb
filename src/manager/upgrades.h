// File: manager/upgrades.h
//
// The Manager's upgrade state: the package waiting in the staging folder (`Staged`), kept in
// memory and in "manager/staging/upgrade.json" below the data folder. The upgrade lock guards
// the record, and every write of the state file happens while it is held.
//
// Thread safety: callers take the lock with Lock() and pass it to the *Locked operations.
//
// Example:
//   std::unique_lock lock = m.upgrades().Lock();
//   if (m.upgrades().staged(lock)) ...
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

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

  // Reads upgrade.json at start: a record whose file is in the staging folder becomes the
  // waiting package; anything else means none.
  void Load();

 private:
  const std::string staging_;
  std::mutex mu_;
  std::optional<Staged> staged_;  // guarded by mu_
};

}  // namespace ks::manager
