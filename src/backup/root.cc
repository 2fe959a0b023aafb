/*
 * Resolves names from the descriptor of an open folder and refuses symbolic links on the way.
 * OpenBeneath does this with openat2 or, once that is refused, with a walk that opens one element
 * at a time. Look, MakeFolder, Rename and Remove first call Parent, which opens the containing
 * folder, and then act on the last element alone; OpenAt and OpenFolder open the whole name. The
 * open helpers return a negative errno, which the Root methods turn into a std::system_error.
 */
#include "backup/root.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <system_error>

#include "base/strings.h"

namespace ks::backup {
namespace fs = std::filesystem;

namespace internal {

// An empty name stands for the folder itself and is passed as ".", because the kernel answers an
// empty path with ENOENT. A name that leads out gives -EXDEV and a link gives -ELOOP.
int OpenBeneathKernel(int dir_fd, std::string_view name, int flags, mode_t mode) {
  const std::string path = name.empty() ? std::string(".") : std::string(name);
  open_how how{};
  how.flags = static_cast<uint64_t>(flags | O_CLOEXEC);
  // openat2 refuses a mode without O_CREAT or O_TMPFILE.
  how.mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? mode : 0;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
  const long fd = ::syscall(SYS_openat2, dir_fd, path.c_str(), &how, sizeof how);
  return fd >= 0 ? static_cast<int>(fd) : -errno;
}

// O_NOFOLLOW guards only the last element of a path, so each openat call gets a single element.
// "files//files.duckdb" becomes "files" and "files.duckdb": the first is opened as a folder, the
// second with the caller's flags.
int OpenBeneathWalk(int dir_fd, std::string_view name, int flags, mode_t mode) {
  if (!name.empty() && name.front() == '/') return -EXDEV;
  std::vector<std::string_view> parts;
  for (std::string_view rest = name; !rest.empty();) {
    const size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    // ".." could only climb; the kernel's way allows it while it stays beneath, this one never.
    if (part == "..") return -EXDEV;
    parts.push_back(part);
  }
  if (parts.empty()) parts.push_back(".");
  UniqueFd current;
  int at = dir_fd;
  for (size_t index = 0; index + 1 < parts.size(); ++index) {
    const std::string part(parts[index]);
    UniqueFd next(::openat(at, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next.valid()) {
      // Saved first, since the fstatat below may overwrite errno.
      const int error = errno;
      // O_DIRECTORY answers a link with ENOTDIR; say ELOOP as the kernel's way does.
      struct stat st {};
      if (error == ENOTDIR && ::fstatat(at, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISLNK(st.st_mode)) {
        return -ELOOP;
      }
      return -error;
    }
    // `next` was opened relative to the former folder, so that one had to stay open until now. The
    // caller's dir_fd never enters `current` and is not closed here.
    current = std::move(next);
    at = current.get();
  }
  const std::string last(parts.back());
  const int fd = ::openat(at, last.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
  return fd >= 0 ? fd : -errno;
}

}  // namespace internal

namespace {

// Set once openat2 is refused (an old kernel or a sandbox); the walk serves from then on.
std::atomic<bool> kernel_refuses{false};

// The first ENOSYS or EPERM switches the whole process to the walk. Relaxed order is enough
// because the flag guards no other data: a thread that misses the change just tries the kernel
// once more.
int OpenBeneath(int dir_fd, std::string_view name, int flags, mode_t mode) {
  if (!kernel_refuses.load(std::memory_order_relaxed)) {
    const int fd = internal::OpenBeneathKernel(dir_fd, name, flags, mode);
    if (fd != -ENOSYS && fd != -EPERM) return fd;
    kernel_refuses.store(true, std::memory_order_relaxed);
  }
  return internal::OpenBeneathWalk(dir_fd, name, flags, mode);
}

// Takes a positive errno value, so results of OpenBeneath are negated first. The code stays
// readable in the exception, and Look depends on that.
[[noreturn]] void Fail(int error, std::string_view what, std::string_view name) {
  throw std::system_error(error, std::generic_category(), StrCat(what, " ", name));
}

// A last element that names the folder itself or climbs out cannot be renamed or removed.
bool IsPlainElement(std::string_view leaf) { return !leaf.empty() && leaf != "." && leaf != ".."; }

}  // namespace

// Links in `path` itself are followed; the rules against them apply to names beneath the opened
// folder.
Root Root::Open(const fs::path& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) Fail(errno, "open", path.string());
  return Root(path, std::move(fd));
}

// Splits "files/files.duckdb" into an open descriptor for "files" and the leaf "files.duckdb". A
// name without a slash gives this folder and the name itself, and "backups/" gives the leaf
// "backups". The leaf is not checked here, so each caller must deal with an empty one, "." and
// "..".
std::pair<UniqueFd, std::string> Root::Parent(std::string_view name) const {
  while (name.size() > 1 && name.back() == '/') name.remove_suffix(1);
  const size_t slash = name.rfind('/');
  const std::string_view folder = slash == std::string_view::npos ? "" : name.substr(0, slash);
  const std::string leaf(slash == std::string_view::npos ? name : name.substr(slash + 1));
  const int fd = OpenBeneath(fd_.get(), folder, O_RDONLY | O_DIRECTORY, 0);
  if (fd < 0) Fail(-fd, "open", path_.empty() ? folder : (path_ / folder).string());
  return {UniqueFd(fd), leaf};
}

// Describes a link itself, not what it points to. An empty name describes this folder, which
// SyncFolders in the restore uses. Only a missing entry or folder gives nothing; other errors are
// thrown.
std::optional<struct stat> Root::Look(std::string_view name) const {
  std::pair<UniqueFd, std::string> parent;
  try {
    parent = Parent(name);
  } catch (const std::system_error& e) {  // a missing folder on the way: the entry is missing
    if (e.code() == std::errc::no_such_file_or_directory) return std::nullopt;
    throw;
  }
  // fstatat knows no beneath rule, so ".." as the leaf would look above the opened folder.
  if (parent.second == "..") Fail(EXDEV, "look at", name);
  struct stat st {};
  const char* leaf = parent.second.empty() ? "." : parent.second.c_str();
  if (::fstatat(parent.first.get(), leaf, &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return std::nullopt;
    Fail(errno, "look at", name);
  }
  return st;
}

struct stat Root::Stat(std::string_view name) const {
  std::optional<struct stat> st = Look(name);
  if (!st) Fail(ENOENT, "look at", (path_ / std::string(name)).string());
  return *st;
}

UniqueFd Root::OpenAt(std::string_view name, int flags, mode_t mode) const {
  const int fd = OpenBeneath(fd_.get(), name, flags, mode);
  if (fd < 0) Fail(-fd, "open", (path_ / std::string(name)).string());
  return UniqueFd(fd);
}

Root Root::OpenFolder(std::string_view name) const {
  UniqueFd fd = OpenAt(name, O_RDONLY | O_DIRECTORY);
  return Root(path_ / std::string(name), std::move(fd));
}

// False means that an entry of this name exists, of whatever kind. NewStage then tries its next
// number, and a restore records only the folders that gave true, so its put-back removes no folder
// it did not make.
bool Root::MakeFolder(std::string_view name, mode_t mode) const {
  auto [parent, leaf] = Parent(name);
  if (!IsPlainElement(leaf)) Fail(EINVAL, "make folder", name);
  if (::mkdirat(parent.get(), leaf.c_str(), mode) == 0) return true;
  if (errno == EEXIST) return false;
  Fail(errno, "make folder", (path_ / std::string(name)).string());
}

// The two roots may differ, as when a staged file moves into the data folder. An existing target
// fails with EEXIST and another file system with EXDEV.
void Root::Rename(std::string_view from, const Root& target, std::string_view to) const {
  auto [from_parent, from_leaf] = Parent(from);
  auto [to_parent, to_leaf] = target.Parent(to);
  if (!IsPlainElement(from_leaf) || !IsPlainElement(to_leaf)) Fail(EINVAL, "rename", from);
  // Never over an existing entry: a restore copy or a data folder file is never replaced.
  if (::renameat2(from_parent.get(), from_leaf.c_str(), to_parent.get(), to_leaf.c_str(),
                  RENAME_NOREPLACE) != 0) {
    Fail(errno, "rename", (path_ / std::string(from)).string());
  }
}

// A folder must be empty to be removed. For a link, the link goes and its target stays.
void Root::Remove(std::string_view name, bool folder) const {
  auto [parent, leaf] = Parent(name);
  if (!IsPlainElement(leaf)) Fail(EINVAL, "remove", name);
  if (::unlinkat(parent.get(), leaf.c_str(), folder ? AT_REMOVEDIR : 0) != 0) {
    Fail(errno, "remove", (path_ / std::string(name)).string());
  }
}

void Root::RemoveTree(std::string_view name) const {
  const std::optional<struct stat> st = Look(name);
  if (!st) return;
  // A link is not a folder to Look, so it is unlinked here and never descended into.
  if (!S_ISDIR(st->st_mode)) return Remove(name);
  const Root folder = OpenFolder(name);
  // Names gives a finished list, so the folder is not being read while its entries go.
  for (const std::string& entry : folder.Names()) folder.RemoveTree(entry);
  Remove(name, /*folder=*/true);
}

std::vector<std::string> Root::Names() const {
  // fdopendir takes the descriptor it is given: read through a duplicate.
  const int copy = ::openat(fd_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (copy < 0) Fail(errno, "read", path_.string());
  DIR* dir = ::fdopendir(copy);
  if (dir == nullptr) {
    const int error = errno;
    ::close(copy);
    Fail(error, "read", path_.string());
  }
  std::vector<std::string> names;
  // readdir returns null both at the end and on an error; only an errno set to zero beforehand
  // tells them apart.
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view entry_name = entry->d_name;
    if (entry_name != "." && entry_name != "..") names.emplace_back(entry_name);
    // Reset on each turn, because growing `names` may also have changed errno.
    errno = 0;
  }
  // Read before closedir, which may set errno itself.
  const int error = errno;
  ::closedir(dir);
  if (error != 0) Fail(error, "read", path_.string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace ks::backup
