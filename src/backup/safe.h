// File: backup/safe.h
//
// Plain-file access for backups, restores and downloads. Every entry is looked at without
// following links, only plain files and real folders are accepted, and after opening, the
// file opened must be the one that was looked at; anything else is refused with NotPlainError,
// which names the entry and asks whether it is a link. Other file-system failures travel on as
// std::system_error.
//
// Thread-safe: no state of its own.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "backup/root.h"
#include "base/errors.h"
#include "base/files.h"

namespace ks::backup {

// "<name> in <folder> is not a plain file or folder (a link?): refusing to back up or restore
// through it".
class NotPlainError : public PermissionDenied {
 public:
  NotPlainError(std::string_view folder, std::string_view name);
};

// Refuses a data folder whose `files` or `backups` is not a real folder, or whose app.db,
// app.db-wal, app.db-shm, vault.key, files/files.duckdb or files/files.duckdb.wal exists and is
// not a plain file. Absent entries are fine.
void CheckDataFolder(const std::filesystem::path& data_dir);

// Opens the folder `path` (cleaned lexically first) as a root, refusing a link or a file in
// its place, and a folder swapped between the look and the open.
Root OpenFolderNoLink(const std::filesystem::path& path);

// Opens a backup folder as a root: it and its parent must be real folders. A parent that does
// not open gives "<path> is not a <product> backup: <error>"; a missing folder gives
// "<path> is not a <product> backup: it has no app.db".
Root OpenBackup(const std::filesystem::path& path);

// Whether `path`, looked at without following links, is a folder.
bool IsRealFolder(const std::filesystem::path& path);

// Opens the plain file `name` beneath `root` for reading.
UniqueFd OpenPlain(const Root& root, std::string_view name);

// Copies the plain file `from_name` beneath `from` into the new file `to_name` beneath `to`
// (created exclusively, mode 0600, flushed to disk). On failure a created target is left for
// the caller, who works in a folder it removes.
void CopyPlain(const Root& from, std::string_view from_name, const Root& to,
               std::string_view to_name);

// The path with repeated separators, "." and ".." resolved in the text and no trailing
// separator.
std::filesystem::path CleanPath(const std::filesystem::path& path);

}  // namespace ks::backup
