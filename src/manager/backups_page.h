// File: manager/backups_page.h
//
// The console's backups routes: the list of backups and restore copies, a backup taken now
// (through the running application, or on the stopped data folder), the download of a backup
// as a zip, a restore (the application stopped, the folder restored, the application started
// again), and the removal of backups and restore copies. A restore holds the Manager's busy slot
// from its start to its answer; the other routes refuse to work on backups meanwhile.
//
// Thread safety: the routes keep nothing; the busy slot keeps restores apart from other long
// operations.
#pragma once

#include <exception>
#include <filesystem>
#include <functional>
#include <string>

#include "backup/listing.h"
#include "manager/components.h"
#include "manager/console_internal.h"

namespace ks::manager {

// Adds the six routes through `closed` (signed in, no password change due).
void AddBackupRoutes(const AddSignedRoute& closed);

// POST /manager/api/backups/{name}/restore with {"confirm": name}.
void BackupRestoreRoute(const Console& c, api::Call& call, const Account& who);

// How the restore sequence ended.
struct RestoreOutcome {
  std::string aside;          // the restore copy's path; empty when nothing was moved aside
  std::exception_ptr error;   // null on success
  bool left_stopped = false;  // the former files could not be put back: the app was not started
};

// Restores a backup folder into a stopped data folder; gives the restore copy's path.
using RestoreFolder =
    std::function<std::string(const std::filesystem::path& data_dir, const std::filesystem::path&)>;

// Drains and stops the application, waits until the data folder is free, restores `backup`
// (with `restore`, backup::RestoreStopped when absent) and starts the application again, unless
// the folder was left half restored. Never throws.
RestoreOutcome RestoreSequence(Manager& m, const Context& ctx, const backup::Info& backup,
                               const RestoreFolder& restore = {});

}  // namespace ks::manager
