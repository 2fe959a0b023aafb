// File: desktop/backups.h
//
// What a restore inside the desktop program needs of the backup subsystem: the safety backup
// taken first, whether the data folder's files are still held, and putting a backup in place.
// RealBackups uses the application's backup manager and the subsystem's restore; tests give a
// fake.
//
// Thread-safe: the real one keeps no state; fakes decide for themselves.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "backup/listing.h"

namespace ks::app {
class App;
}

namespace ks::desktop {

class Backups {
 public:
  virtual ~Backups() = default;
  // A "before-restore" backup of `app`'s data that keeps the backup named `restoring`.
  virtual backup::Info BackUpBeforeRestore(app::App& app, std::string_view restoring) = 0;
  // Whether anyone still holds the data folder or its files database.
  virtual bool InUse(const std::filesystem::path& data_dir) = 0;
  // Puts `backup` in place of the data folder's files; gives the folder the former files were
  // moved to ("" when there were none).
  virtual std::string Restore(const std::filesystem::path& data_dir,
                              const std::filesystem::path& backup) = 0;
};

std::unique_ptr<Backups> RealBackups();

}  // namespace ks::desktop
