// File: cli/data_removal.h
//
// The removal of a data folder by `uninstall -remove-data`. The folder comes from a settings
// file that anyone with write access to it could have pointed elsewhere, so only a folder that
// holds this program's data (app.db or vault.key) is removed, never the root, a top-level
// system folder or a home folder, never through a link, and links inside are removed, not
// followed. A refusal removes nothing and says why.
//
// Example:
//   CheckRemovableDataFolder(dir);  // throws FailedPrecondition with the reason
//   RemoveDataFolder(dir);
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ks::cli {

// The home folders of this computer's accounts, with "/root" and $HOME.
std::vector<std::filesystem::path> HomeFolders();

// Throws FailedPrecondition "not removing <dir>: <why>; nothing was removed" unless `dir` may
// be removed. A folder that does not exist passes: there is nothing to remove. `homes` are
// refused as they are (and every folder directly in "/home").
void CheckRemovableDataFolder(const std::filesystem::path& dir,
                              const std::vector<std::filesystem::path>& homes = HomeFolders());

// Removes `dir` with everything in it, links removed and never followed. REQUIRES:
// CheckRemovableDataFolder passed. Throws std::system_error naming the entry that failed.
void RemoveDataFolder(const std::filesystem::path& dir);

}  // namespace ks::cli
