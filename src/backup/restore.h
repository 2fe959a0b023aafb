// File: backup/restore.h
//
// Restore: puts a backup's files in place of a data folder's current ones, on a data folder no
// program holds. The backup's files are copied into a staging folder inside the data folder
// and verified there; only then are the current files moved aside into a restore copy
// ("backups/before-restore-<stamp>") and the staged files moved in. The current files are
// never deleted. When anything fails after the first move, the new files are taken out and the
// former ones put back, so the data folder is either restored or as it was; only when that
// put-back fails too does the message name the restore copy that holds the former files.
//
// Thread-safe: no state of its own; callers stop or close the program on the folder first.
#pragma once

#include <absl/time/time.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "backup/root.h"
#include "base/clock.h"
#include "base/errors.h"

namespace ks::backup {

// "<product> is running on this data folder: stop it first (...)".
class InUseError : public FailedPrecondition {
 public:
  InUseError();
};

// A restore that failed and whose put-back of the former files failed too: the data folder is
// half restored and the message names the restore copy that holds the former files. Nothing
// should start on such a folder.
class PutBackError : public IoError {
 public:
  using IoError::IoError;
};

// What a restore takes from outside; tests replace parts to drive time and inject failures.
struct RestoreEnv {
  const Clock* clock = &SystemClock();
  absl::TimeZone zone = absl::LocalTimeZone();
  // Moves `from` beneath `from_root` to `to` beneath `to_root`, never over an existing entry.
  using Rename = std::function<void(const Root& from_root, std::string_view from,
                                    const Root& to_root, std::string_view to)>;
  Rename rename = [](const Root& from_root, std::string_view from, const Root& to_root,
                     std::string_view to) { from_root.Rename(from, to_root, to); };
};

// Restores the backup folder `backup` into `data_dir`. Gives the full path of the restore copy
// when anything was moved aside, else "" (a data folder that held none of the files).
std::string Restore(const std::filesystem::path& data_dir, const std::filesystem::path& backup,
                    const RestoreEnv& env = {});

// Whether a running program holds the data folder: its lock is held, or its files.duckdb
// refuses a read-write open with a lock error. Takes and releases the lock itself.
bool InUse(const std::filesystem::path& data_dir);

// Whether an error's text says that a database is locked or in use.
bool IsLock(const std::exception& error);

// Makes "backups/.restoring-<stamp>-<n>" (mode 0700) beneath `data_root` with the first free
// n from 0 to 99 and gives that relative path.
std::string NewStage(const Root& data_root, std::string_view stamp);

}  // namespace ks::backup
