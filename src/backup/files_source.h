// File: backup/files_source.h
//
// The two ways the backup manager gets at a loaded-files database: through the running files
// engine (its writers held while the file is copied) and straight from the file of a stopped
// data folder.
//
// Thread-safe: CopyTo may be called from any thread; the engine's locks order it with loads.
#pragma once

#include <filesystem>

#include "backup/manager.h"
#include "files/engine/engine.h"

namespace ks::backup {

// The running engine's database: under the engine's load lock and the store's write lock it is
// checkpointed and its file copied, so the copy holds exactly what was committed.
class EngineFiles : public FilesSource {
 public:
  explicit EngineFiles(files::engine::Engine& engine) : engine_(engine) {}
  void CopyTo(const std::filesystem::path& target) override;

 private:
  files::engine::Engine& engine_;
};

// The database file of a stopped data folder: opened read-write once to fold its write-ahead
// log in, closed, then copied. REQUIRES: the caller holds the data folder's lock.
class StoppedFiles : public FilesSource {
 public:
  explicit StoppedFiles(std::filesystem::path path) : path_(std::move(path)) {}
  void CopyTo(const std::filesystem::path& target) override;

 private:
  const std::filesystem::path path_;
};

}  // namespace ks::backup
