// File: app/backups.h
//
// The application's backups: the one backup manager of an open App (kept as its service of type
// backup::Manager) and the backup the desktop takes before a data upgrade.
//
// Thread-safe: the manager is; the functions keep no state.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "backup/manager.h"
#include "settings/settings.h"

namespace ks::app {

class App;

// A manager over the App's data folder, store and files engine, auditing as "system". The
// stored settings "backup.hours" (a whole number of 0 or more) and "backup.keep" win over the
// settings file's schedule.
std::shared_ptr<backup::Manager> MakeBackupManager(App& app);

// The schedule the stored settings give, or nothing when "backup.hours" is missing or not a
// whole number of 0 or more; a "backup.keep" that is not a whole number gives `keep_fallback`.
struct StoredSchedule {
  absl::Duration every;
  int keep = 1;
};
std::optional<StoredSchedule> ReadStoredSchedule(std::string_view hours, std::string_view keep,
                                                 int keep_fallback);

// On the desktop, backs the stopped data folder up as "before-upgrade-<version>" when its
// app.db is about to be upgraded; a failure stops the opening before anything changed.
void BackUpBeforeUpgrade(const settings::Settings& cfg, std::string_view version, bool desktop);

}  // namespace ks::app
