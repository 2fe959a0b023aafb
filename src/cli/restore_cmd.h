// File: cli/restore_cmd.h
//
// The `restore` command: puts a backup back into a stopped data folder. The backup may be
// named by its path or, as the backups list shows them, by its bare folder name under
// "backups" in the data folder. What the data folder held is moved aside, never deleted.
//
// Example:
//   RunRestore("kestrane3-backup-20260101-020000", "/var/lib/kestrane-3", std::cout);
#pragma once

#include <filesystem>
#include <ostream>
#include <string>

#include "base/context.h"
#include "cli/dispatch.h"

namespace ks::cli {

// The backup folder `argument` names for `data_dir` (see the file comment).
std::filesystem::path ResolveBackup(const std::string& argument,
                                    const std::filesystem::path& data_dir);

// Restores the backup `argument` names into `data_dir`. Throws the restore's refusals as they
// come (a program running on the folder: backup::InUseError).
void RunRestore(const std::string& argument, const std::filesystem::path& data_dir,
                std::ostream& out);

// The command as the dispatcher runs it: usage without an argument, else the data folder of
// -config, KS_CONFIG or the default.
void RestoreCommand(const Invocation& inv, Console& console, const Context& ctx);

}  // namespace ks::cli
