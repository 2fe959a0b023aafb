// File: backup/root.h
//
// A confined root: an open folder through which entries are looked at, opened, created,
// renamed and removed by names relative to it. No name leads outside the folder: an absolute
// name, ".." above the folder and a link anywhere on the way are refused by the kernel
// (openat2 with RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS) or, where that call is refused, by
// walking the name one folder at a time with O_NOFOLLOW.
//
// Failures of the file system are std::system_error carrying the errno and the entry's name.
// A Root is movable, owns its descriptor, and may be used by several threads at once.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/files.h"

namespace ks::backup {

class Root {
 public:
  // Opens the folder `path` (links in `path` itself are followed, as for any folder the user
  // names). Throws std::system_error.
  static Root Open(const std::filesystem::path& path);

  Root(Root&&) = default;
  Root& operator=(Root&&) = default;

  // The folder's path as it was given; used in messages.
  const std::filesystem::path& path() const { return path_; }
  int fd() const { return fd_.get(); }

  // Looks at `name` without following links; nothing when it does not exist.
  std::optional<struct stat> Look(std::string_view name) const;
  // As Look, but a missing entry throws std::system_error (ENOENT) too.
  struct stat Stat(std::string_view name) const;

  // open(2) of `name` beneath the root; ELOOP when a link is met, EXDEV for a way out.
  UniqueFd OpenAt(std::string_view name, int flags, mode_t mode = 0) const;
  // The folder `name` beneath the root as a root of its own, path `path() / name`.
  Root OpenFolder(std::string_view name) const;

  // Makes the folder `name`; false when an entry of that name exists already.
  bool MakeFolder(std::string_view name, mode_t mode) const;
  // Renames `from` beneath this root to `to` beneath `target`; EEXIST when `to` exists.
  void Rename(std::string_view from, const Root& target, std::string_view to) const;
  // Removes the file or empty folder `name`.
  void Remove(std::string_view name, bool folder = false) const;
  // Removes `name` with everything below it; links are removed, never followed. A missing
  // entry is no failure.
  void RemoveTree(std::string_view name) const;
  // The names of the root's entries ("." and ".." left out), in byte order.
  std::vector<std::string> Names() const;

 private:
  Root(std::filesystem::path path, UniqueFd fd) : path_(std::move(path)), fd_(std::move(fd)) {}
  // The folder holding `name`'s last element, opened beneath the root, and that element.
  std::pair<UniqueFd, std::string> Parent(std::string_view name) const;

  std::filesystem::path path_;
  UniqueFd fd_;
};

namespace internal {
// The two ways of opening beneath a folder; each gives a descriptor or -errno. Tests run both.
int OpenBeneathKernel(int dir_fd, std::string_view name, int flags, mode_t mode);
int OpenBeneathWalk(int dir_fd, std::string_view name, int flags, mode_t mode);
}  // namespace internal

}  // namespace ks::backup
