// File: backup/manager.h
//
// The backup manager takes backups of one data folder, one at a time: it copies the application
// database, the key file and the loaded-files database into a new backup folder, keeps only the
// newest backups, deletes old restore copies, and remembers whether a backup is running and how
// the last one failed. Run is the automatic schedule.
//
// A backup is written into a ".partial-" folder and renamed to its final name as the last step,
// so a folder that is listed is complete; any failure removes the partial folder.
//
// Thread-safe: backups and RemoveOld are serialised by one lock; Status, List, Due and Find read
// the folder without it and may see it change between two calls.
//
// Example:
//   Manager manager({.dir = data / "backups", .data_dir = data, .every = absl::Hours(24),
//                    .keep = 7, .version = "3.1.0", .copy_app_db = ..., .log = log});
//   Info made = manager.BackUp(ctx, "manual");
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backup/aside.h"
#include "backup/listing.h"
#include "base/clock.h"
#include "base/context.h"
#include "logging/slog/slog.h"

namespace ks::backup {

// The loaded-files database as the manager copies it.
class FilesSource {
 public:
  virtual ~FilesSource() = default;
  // Writes a complete copy of the database file as the new file `target`.
  virtual void CopyTo(const std::filesystem::path& target) = 0;
};

// Copies the database file `db_path` to the new file `target` (mode 0600). Refuses a database
// whose write-ahead log still holds changes, since the copy would miss them.
// REQUIRES: no writer can change the file and everything committed is checkpointed into it.
void CopyCheckpointed(const std::filesystem::path& db_path, const std::filesystem::path& target);

// Called once for every backup written: action, target and detail.
using AuditHook =
    std::function<void(const Context& ctx, std::string_view action, std::string_view target,
                       const nlohmann::ordered_json& detail)>;

// Waits `how_long`; false when `ctx` ended first.
using Waiter = std::function<bool(const Context& ctx, absl::Duration how_long)>;

struct ManagerOptions {
  std::filesystem::path dir;       // the backups folder
  std::filesystem::path data_dir;  // empty: restore copies are neither listed nor pruned
  absl::Duration every = absl::ZeroDuration();  // zero or less: automatic backups are off
  int keep = 1;                                 // below 2 counts as 1
  std::string version;                          // written into each manifest
  // Required: writes a compacted, consistent copy of app.db as the new file given.
  std::function<void(const std::filesystem::path& target)> copy_app_db;
  std::shared_ptr<FilesSource> files_db;  // optional
  std::filesystem::path vault_key;        // optional; a missing file is skipped
  slog::Logger log;                       // empty: nothing is logged
  AuditHook audit;                        // optional
  const Clock* clock = &SystemClock();
  absl::TimeZone zone = absl::LocalTimeZone();
  // How the schedule and the same-second retry wait; tests drive a fake clock through it.
  Waiter wait;
};

// The backup pages' state.
struct Status {
  int64_t every_hours = 0;
  int keep = 1;
  std::string dir;
  bool running = false;
  std::optional<Info> last;
  std::optional<absl::Time> next_at;  // absent while automatic backups are off
  std::string last_error;
  std::optional<absl::Time> last_error_at;
  std::vector<Info> backups;  // the newest ten
  std::vector<Aside> restore_copies;
};

// Keys in their fixed order; next_at, last_error and last_error_at left out when absent.
nlohmann::ordered_json ToJson(const Status& status);

class Manager {
 public:
  // REQUIRES: options.copy_app_db is set (else every backup fails "no app store to back up").
  explicit Manager(ManagerOptions options);
  Manager(const Manager&) = delete;
  Manager& operator=(const Manager&) = delete;

  // Takes a backup for `reason` ("schedule", "manual", "upgrade", "restore"); a `name` becomes
  // the folder name's suffix. The backup named `protect` is never pruned by this backup.
  // Waits while another backup or RemoveOld runs. Failures are kept as the last error.
  Info Take(const Context& ctx, std::string_view reason, std::string_view name = {},
            std::string_view protect = {});
  Info BackUp(const Context& ctx, std::string_view reason) { return Take(ctx, reason); }
  Info BackUpNamed(const Context& ctx, std::string_view reason, std::string_view name) {
    return Take(ctx, reason, name);
  }
  // A "before-restore" backup in which the backup about to be restored is kept.
  Info BackUpBeforeRestore(const Context& ctx, std::string_view restoring);

  // Every backup, newest first.
  std::vector<Info> List() const;
  Found Find(std::string_view name) const;

  // Result of RemoveOld.
  struct Removed {
    std::vector<std::string> names;
    int64_t bytes = 0;
  };
  // Deletes all but the newest `n` backups (below 1 counts as 1); none is protected.
  Removed RemoveOld(int n);

  backup::Status Status() const;
  // Whether an automatic backup is due now.
  bool Due() const;
  // Replaces the interval and the count kept; the schedule sees them at its next check.
  void SetSchedule(absl::Duration every, int keep);
  absl::Duration Every() const;
  int KeepCount() const;  // at least 1

  // The automatic schedule: first look after 2 minutes, then every 10 minutes; returns when
  // `ctx` ends.
  void Run(const Context& ctx);

  const std::filesystem::path& dir() const { return options_.dir; }
  const slog::Logger& log() const { return log_; }

 private:
  Info Write(const Context& ctx, std::string_view reason, std::string_view name,
             std::string_view protect);
  std::vector<std::string> Prune(std::string_view protect);
  void SetBusy(bool busy);

  const ManagerOptions options_;
  const slog::Logger log_;

  std::mutex running_;  // held for a whole backup and for RemoveOld

  mutable std::mutex mu_;
  absl::Duration every_;                     // guarded by mu_
  int keep_;                                 // guarded by mu_
  bool busy_ = false;                        // guarded by mu_
  std::string last_error_;                   // guarded by mu_
  std::optional<absl::Time> last_error_at_;  // guarded by mu_
};

// The automatic schedule of `manager`, waiting through `wait`: see Manager::Run.
void RunSchedule(Manager& manager, const Context& ctx, const Waiter& wait);

// Waits on the context's stop token; the default Waiter.
bool WaitOrStop(const Context& ctx, absl::Duration how_long);

}  // namespace ks::backup
