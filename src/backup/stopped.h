// File: backup/stopped.h
//
// Work on a data folder while no program runs on it: a backup, a restore and the reset of the
// administrator's password. Each opens the folder's databases itself, outside any application
// object, and closes them again before it returns. Each takes the data folder's lock for its
// whole run, so a folder a running program holds is refused (InUseError) and nothing there is
// touched.
//
// Thread-safe: no state of their own; the lock keeps two of them apart, in any processes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "backup/listing.h"
#include "base/context.h"
#include "settings/settings.h"

namespace ks::backup {

// A backup of the stopped data folder of `cfg`, kept and pruned to the settings' count
// (a count stored by the application is not read). Restore copies are left alone and no audit
// entry is written. Fails "no data yet: <folder> has no app.db" without writing anything.
Info BackUpStopped(const Context& ctx, const settings::Settings& cfg, std::string_view version,
                   std::string_view reason, std::string_view name);

// Restores the backup folder `backup` into the stopped `data_dir`; see Restore. Gives the
// restore copy's path, or "" when nothing was moved aside.
std::string RestoreStopped(const std::filesystem::path& data_dir,
                           const std::filesystem::path& backup);

struct AdminReset {
  std::string username;
  std::string password;
};

// Gives the first administrator of the stopped data folder a new password that must be changed
// at the next sign-in. A missing vault.key is made anew only when the database holds no sealed
// value; otherwise the reset is refused, naming how many sealed values a new key would lose.
AdminReset ResetAdminStopped(const Context& ctx, const settings::Settings& cfg);

}  // namespace ks::backup
