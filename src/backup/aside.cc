/*
 * Lists, deletes and prunes the set-aside folders under "backups" in the data directory. The
 * listing takes each folder's time from the stamp in its name and sorts by name, descending.
 * Pruning relies on that order to spare the first entries and deletes the old ones among the rest
 * through the same checked removal that callers use by name.
 */
#include "backup/aside.h"

#include <sys/stat.h>

#include <algorithm>
#include <system_error>

#include "backup/listing.h"
#include "backup/naming.h"
#include "backup/root.h"
#include "backup/safe.h"

namespace ks::backup {
namespace fs = std::filesystem;

namespace {

constexpr absl::Duration kAsideKept = absl::Hours(24 * 30);
constexpr size_t kAlwaysKept = 2;

}  // namespace

nlohmann::ordered_json ToJson(const Aside& aside) {
  return nlohmann::ordered_json{{"name", aside.name},
                                {"path", aside.path},
                                {"created_at", TimeText(aside.created_at)},
                                {"bytes", aside.bytes}};
}

std::vector<Aside> Asides(const fs::path& data_dir, absl::TimeZone zone) {
  std::vector<Aside> asides;
  const fs::path backups = data_dir / "backups";
  if (!IsRealFolder(backups)) return asides;
  std::error_code ec;
  fs::directory_iterator entries(backups, ec);
  if (ec) return asides;
  for (const fs::directory_entry& entry : entries) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(kAsidePrefix)) continue;
    // symlink_status does not follow links, so a link to a folder is left out of the listing.
    if (entry.symlink_status(ec).type() != fs::file_type::directory) continue;
    const std::optional<absl::Time> stamp =
        ParseStamp(std::string_view(name).substr(kAsidePrefix.size()), zone);
    asides.push_back(Aside{.name = name,
                           .path = (backups / name).string(),
                           .created_at = stamp.value_or(ZeroTime()),
                           .bytes = PlainBytes(backups / name, /*recursive=*/true)});
  }
  std::stable_sort(asides.begin(), asides.end(),
                   [](const Aside& a, const Aside& b) { return a.name > b.name; });
  return asides;
}

void RemoveAside(const fs::path& data_dir, std::string_view name) {
  // The name must be a single entry inside "backups": separators and ".." are refused before it is
  // joined to a path.
  if (!name.starts_with(kAsidePrefix) || name.find_first_of("/\\") != std::string_view::npos ||
      name.find("..") != std::string_view::npos) {
    throw NoSuchAside();
  }
  std::error_code ec;
  if (!fs::is_directory(data_dir / "backups" / std::string(name), ec)) throw NoSuchAside();
  Root::Open(data_dir / "backups").RemoveTree(name);
}

std::vector<std::string> PruneAsides(const fs::path& data_dir, absl::Time now,
                                     absl::TimeZone zone) {
  std::vector<std::string> removed;
  const std::vector<Aside> asides = Asides(data_dir, zone);
  // The first two are kept whatever their age: with folders 40, 50 and 60 days old, listed newest
  // first, only the last goes.
  for (size_t at = kAlwaysKept; at < asides.size(); ++at) {
    const Aside& aside = asides[at];
    // ZeroTime marks a stamp that could not be parsed. The age is then unknown, so the folder is
    // kept. At exactly 30 days a folder is removed.
    if (aside.created_at == ZeroTime() || now - aside.created_at < kAsideKept) continue;
    try {
      RemoveAside(data_dir, aside.name);
      // Reached only when the removal did not throw, so the result names just the folders that
      // were removed; one failure does not stop the rest.
      removed.push_back(aside.name);
    } catch (const std::exception&) {  // pruning is tidying: the next backup tries again
    }
  }
  return removed;
}

}  // namespace ks::backup
