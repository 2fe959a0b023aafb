// File: backup/aside.h
//
// Restore copies: what a restore moved out of a data folder before moving a backup's files in,
// kept in "backups/before-restore-<stamp>" until an administrator deletes it or it is pruned
// (older than 30 days and not one of the two newest).
//
// Thread-safe: no state of its own; callers keep one restore or prune at a time per folder.
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"

namespace ks::backup {

// One restore copy.
struct Aside {
  std::string name;
  std::string path;       // the backups folder joined with `name`
  absl::Time created_at;  // from the name; ZeroTime() when the name holds no stamp
  int64_t bytes = 0;      // every plain file anywhere below the folder
};

// Keys in their fixed order.
nlohmann::ordered_json ToJson(const Aside& aside);

// "no such restore copy"; callers recognise it by its type.
class NoSuchAside : public NotFound {
 public:
  NoSuchAside() : NotFound("no such restore copy") {}
};

// The restore copies in the data folder's backups, newest first; empty when there are none or
// the folder cannot be read. Stamps are read in `zone`.
std::vector<Aside> Asides(const std::filesystem::path& data_dir,
                          absl::TimeZone zone = absl::LocalTimeZone());

// Deletes the restore copy `name` with everything in it (links inside are removed, never
// followed). Throws NoSuchAside for a name that is not one or does not exist.
void RemoveAside(const std::filesystem::path& data_dir, std::string_view name);

// Deletes the restore copies that are neither of the two newest and were taken 30 days or more
// before `now`; copies without a known time are kept. Gives the names deleted; a copy that
// cannot be deleted is left for the next time.
std::vector<std::string> PruneAsides(const std::filesystem::path& data_dir, absl::Time now,
                                     absl::TimeZone zone = absl::LocalTimeZone());

}  // namespace ks::backup
