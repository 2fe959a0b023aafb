// File: backup/lock.h
//
// The data folder's lock: an exclusive flock on "<data>/.lock". A program that runs on the
// data folder holds it for its whole run; restores and stopped-folder operations refuse the
// folder while another holds it. The lock goes with the process: a crash releases it.
//
// Thread-safe: a DataFolderLock is owned by one holder; releasing it is its destruction.
#pragma once

#include <filesystem>
#include <optional>

#include "base/files.h"

namespace ks::backup {

class DataFolderLock {
 public:
  explicit DataFolderLock(UniqueFd fd) : fd_(std::move(fd)) {}

 private:
  UniqueFd fd_;  // the lock is released when it closes
};

// Takes the lock without waiting; nothing when another open of the file holds it (in this
// process or another). The file is created with mode 0600 and never through a link.
// Throws std::system_error when it cannot be opened or locked for another reason.
std::optional<DataFolderLock> LockDataFolder(const std::filesystem::path& data_dir);

}  // namespace ks::backup
