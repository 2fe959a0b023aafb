/*
 * Turns backup folders on disk into Info records. List collects the names of real folders that
 * carry the prefix, sorts them newest first and has ReadInfo fill one record for each; Find
 * searches that same list. ReadInfo starts from what the name and the file sizes tell, then lets a
 * readable manifest complete or override it, so a backup with a broken manifest is still listed,
 * marked damaged.
 */
#include "backup/listing.h"

#include <absl/strings/match.h>

#include <algorithm>
#include <system_error>

#include "backup/naming.h"
#include "base/files.h"
#include "base/strings.h"
#include "base/time.h"

namespace ks::backup {
namespace fs = std::filesystem;

namespace {

// The manifest is a few hundred bytes; anything far larger is not one.
constexpr size_t kMaxManifestBytes = 1 << 20;

// symlink_status does not follow links, so a link to a folder gives false, as does a path that is
// missing or cannot be examined.
bool IsRealFolder(const fs::path& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() == fs::file_type::directory;
}

bool IsPlainFile(const fs::path& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() == fs::file_type::regular;
}

// The manifest's text, or nothing when it is not a plain file that can be read.
std::optional<std::string> ReadManifestText(const fs::path& path) {
  if (!IsPlainFile(path)) return std::nullopt;
  try {
    return ReadFile(path, kMaxManifestBytes);
  } catch (const std::exception&) {  // any read failure shows as a damaged backup
    return std::nullopt;
  }
}

}  // namespace

nlohmann::ordered_json ToJson(const Info& info) {
  nlohmann::ordered_json json{{"name", info.name},
                              {"path", info.path},
                              {"created_at", TimeText(info.created_at)},
                              {"reason", info.reason}};
  if (!info.upgrade_to.empty()) json["upgrade_to"] = info.upgrade_to;
  json["version"] = info.version;
  json["bytes"] = info.bytes;
  json["counts"] = backup::ToJson(info.counts);
  if (info.damaged) json["damaged"] = true;
  return json;
}

int64_t PlainBytes(const fs::path& dir, bool recursive) {
  int64_t total = 0;
  std::error_code ec;
  fs::directory_iterator entries(dir, ec);
  if (ec) return 0;
  for (const fs::directory_entry& entry : entries) {
    // A link is neither regular nor a directory here, so its target adds nothing and the recursion
    // cannot leave the tree through one.
    const fs::file_status status = entry.symlink_status(ec);
    if (ec) continue;
    if (status.type() == fs::file_type::regular) {
      const uintmax_t size = entry.file_size(ec);
      // A failed file_size returns the largest uintmax_t, which the cast would turn into -1 byte;
      // hence the check.
      if (!ec) total += static_cast<int64_t>(size);
    } else if (recursive && status.type() == fs::file_type::directory) {
      total += PlainBytes(entry.path(), true);
    }
  }
  return total;
}

Info ReadInfo(const fs::path& backups_dir, std::string_view name, absl::TimeZone zone) {
  Info info;
  info.name = std::string(name);
  const fs::path folder = backups_dir / info.name;
  info.path = folder.string();
  info.created_at = ZeroTime();
  std::string_view stamp = name;
  if (absl::StartsWith(ToAbsl(stamp), ToAbsl(Prefix()))) stamp.remove_prefix(Prefix().size());
  // Cutting to kStampSize drops any suffix behind the stamp; a name shorter than that is passed
  // whole.
  if (auto from_name = ParseStamp(stamp.substr(0, kStampSize), zone)) info.created_at = *from_name;
  info.bytes = PlainBytes(folder, /*recursive=*/false);

  const std::optional<std::string> text = ReadManifestText(folder / kManifest);
  const std::optional<Manifest> manifest = text ? DecodeManifest(*text) : std::nullopt;
  if (!manifest) {
    info.damaged = true;
    // The name, path, size and any time read from the name are kept; reason, version and counts
    // stay at their defaults.
    return info;
  }
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(folder / kAppDb, ec))) info.damaged = true;
  // The manifest's time wins; a zero time there leaves the one from the name.
  if (manifest->created_at != ZeroTime()) info.created_at = manifest->created_at;
  info.reason = manifest->reason;
  info.version = manifest->version;
  info.counts = manifest->counts;
  if (info.reason == "upgrade") {
    constexpr std::string_view kMarker = "-before-upgrade-";
    if (const size_t at = name.find(kMarker); at != std::string_view::npos) {
      // A name ending in "-before-upgrade-3.1.0" gives "3.1.0"; without the marker upgrade_to
      // stays empty.
      info.upgrade_to = std::string(name.substr(at + kMarker.size()));
    }
  }
  return info;
}

std::vector<Info> List(const fs::path& backups_dir, absl::TimeZone zone) {
  std::vector<Info> backups;
  if (!IsRealFolder(backups_dir)) return backups;
  std::error_code ec;
  fs::directory_iterator entries(backups_dir, ec);
  if (ec) return backups;
  const std::string prefix = Prefix();
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : entries) {
    const std::string name = entry.path().filename().string();
    if (!absl::StartsWith(ToAbsl(name), ToAbsl(prefix))) continue;
    if (entry.symlink_status(ec).type() != fs::file_type::directory) continue;
    names.push_back(name);
  }
  // Only names decide the order, not the manifests' times. A longer name sorts before the shorter
  // one it begins with.
  std::stable_sort(names.begin(), names.end(), std::greater<>());
  backups.reserve(names.size());
  for (const std::string& name : names) backups.push_back(ReadInfo(backups_dir, name, zone));
  return backups;
}

Found Find(const fs::path& backups_dir, std::string_view name, absl::TimeZone zone) {
  std::vector<Info> backups = List(backups_dir, zone);
  for (size_t at = 0; at < backups.size(); ++at) {
    // The name is compared with listed names and never joined to the path, so one like "../x" is
    // simply not found.
    if (backups[at].name == name) {
      return Found{.info = std::move(backups[at]), .position = static_cast<int>(at), .found = true};
    }
  }
  return Found{};
}

}  // namespace ks::backup
