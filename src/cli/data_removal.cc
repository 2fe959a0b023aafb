/*
 * Decides whether a folder may be deleted as the program's data folder, and deletes it. The check
 * and the removal both turn the given path into the same kind of absolute place, so the rules are
 * applied to the spot that is later opened through its parent and removed by name. The check has
 * to come first, because the removal itself tests only that something exists there.
 */
#include "cli/data_removal.h"

#include <absl/strings/str_format.h>
#include <pwd.h>
#include <sys/stat.h>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <system_error>

#include "backup/root.h"
#include "base/errors.h"
#include "brand/brand.h"

namespace ks::cli {
namespace {

namespace fs = std::filesystem;

// lstat describes a link itself rather than its target, which is how WhyNot can tell a link from a
// folder. Any lstat failure gives nullopt, not just a missing entry.
std::optional<struct stat> LookNoFollow(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
  return st;
}

bool IsPlainFile(const fs::path& path) {
  const std::optional<struct stat> st = LookNoFollow(path);
  return st && S_ISREG(st->st_mode);
}

// The folder as an absolute, clean path with the links of its parents resolved; its own last
// element is kept as named.
fs::path PlacePath(const fs::path& dir) {
  fs::path absolute = fs::absolute(dir).lexically_normal();
  // A trailing slash leaves an empty last element: "/srv/data/" has no filename and becomes
  // "/srv/data" here. Otherwise parent_path() would be the folder itself.
  if (!absolute.has_filename() && absolute != absolute.root_path()) {
    absolute = absolute.parent_path();
  }
  if (absolute == absolute.root_path()) return absolute;
  std::error_code ec;
  const fs::path parent = fs::weakly_canonical(absolute.parent_path(), ec);
  return ec ? absolute : parent / absolute.filename();
}

std::optional<std::string> WhyNot(const fs::path& place, const std::vector<fs::path>& homes) {
  if (place == place.root_path()) return "it is the root folder";
  if (place.parent_path() == place.root_path()) return "it is a top-level system folder";
  if (place.parent_path() == "/home") return "it is a home folder";
  for (const fs::path& home : homes) {
    std::error_code ec;
    const fs::path resolved = fs::weakly_canonical(home, ec);
    // Compared as written and with links resolved, since the place has only its parents resolved.
    if (place == home.lexically_normal() || (!ec && place == resolved))
      return "it is a home folder";
  }
  const std::optional<struct stat> st = LookNoFollow(place);
  if (!st) return std::nullopt;  // nothing there to remove
  if (S_ISLNK(st->st_mode)) return "it is a link, not the data folder itself";
  if (!S_ISDIR(st->st_mode)) return "it is not a folder";
  // Either file is enough, but a link with one of these names does not count.
  if (!IsPlainFile(place / "app.db") && !IsPlainFile(place / "vault.key")) {
    return absl::StrFormat("it holds no app.db or vault.key, so it is not %s's data folder",
                           brand::Current().product);
  }
  return std::nullopt;
}

}  // namespace

std::vector<fs::path> HomeFolders() {
  std::vector<fs::path> homes = {"/root"};
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    homes.emplace_back(home);
  }
  // getpwent walks one process-wide list.
  static std::mutex walk;
  // Held until endpwent, so that two callers cannot move each other's position in the list.
  const std::lock_guard lock(walk);
  ::setpwent();
  while (const passwd* entry = ::getpwent()) {
    if (entry->pw_dir != nullptr && *entry->pw_dir != '\0') homes.emplace_back(entry->pw_dir);
  }
  ::endpwent();
  return homes;
}

void CheckRemovableDataFolder(const fs::path& dir, const std::vector<fs::path>& homes) {
  if (dir.empty()) throw FailedPrecondition("no data folder is named; nothing was removed");
  if (const std::optional<std::string> why = WhyNot(PlacePath(dir), homes)) {
    Errorf<FailedPrecondition>("not removing %s: %s; nothing was removed", dir.string(), *why);
  }
}

void RemoveDataFolder(const fs::path& dir) {
  const fs::path place = PlacePath(dir);
  if (!LookNoFollow(place)) return;
  const backup::Root parent = backup::Root::Open(place.parent_path());
  parent.RemoveTree(place.filename().string());
}

}  // namespace ks::cli
