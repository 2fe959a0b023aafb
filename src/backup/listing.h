// File: backup/listing.h
//
// Reading backup folders back: the Info record every page, endpoint and check works with, the
// newest-first list of a backups folder and the look-up of one backup by name. Listing never
// fails: what cannot be read shows as `damaged`, a zero time or a smaller `bytes`.
//
// Thread-safe: reads only; a folder changed while it is read gives a list of some moment.
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "backup/manifest.h"

namespace ks::backup {

// One backup as it is listed and sent to browsers.
struct Info {
  std::string name;
  std::string path;       // the backups folder joined with `name`
  absl::Time created_at;  // ZeroTime() when it could not be learnt
  std::string reason;     // empty when the manifest could not be read
  std::string upgrade_to;
  std::string version;
  int64_t bytes = 0;  // the plain files directly inside the folder
  backup::Counts counts;
  // The manifest cannot be read or decoded, or the folder has no app.db.
  bool damaged = false;
};

// Keys in their fixed order; `upgrade_to` and `damaged` left out when empty or false.
nlohmann::ordered_json ToJson(const Info& info);

// Every folder in `backups_dir` whose name begins with the prefix, newest first (names
// compared as bytes, greatest first; of one stamp the named backup first). Empty when the
// folder is missing, a link, a file or unreadable. Times in names are read in `zone`.
std::vector<Info> List(const std::filesystem::path& backups_dir,
                       absl::TimeZone zone = absl::LocalTimeZone());

// The Info of the folder `name` in `backups_dir`; never fails.
Info ReadInfo(const std::filesystem::path& backups_dir, std::string_view name,
              absl::TimeZone zone = absl::LocalTimeZone());

// The result of Find: `position` is the place in the newest-first list (0 is the newest).
struct Found {
  backup::Info info;
  int position = -1;
  bool found = false;
};

// The backup whose name equals `name` exactly (case matters).
Found Find(const std::filesystem::path& backups_dir, std::string_view name,
           absl::TimeZone zone = absl::LocalTimeZone());

// The sum of the sizes of the plain files directly in `dir` (`recursive`: anywhere below it);
// links and entries that cannot be read add nothing.
int64_t PlainBytes(const std::filesystem::path& dir, bool recursive);

}  // namespace ks::backup
