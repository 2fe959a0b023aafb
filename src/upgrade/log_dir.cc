// Opening files of the log folder without following a link out of it: the upgrade runs with
// the rights to replace the program, and the log folder may be writable by the service account.
#include <absl/strings/str_format.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "base/errors.h"
#include "upgrade/system.h"

namespace ks::upgrade {

// Opens one file directly inside a folder, refusing a link at the folder or at the file. The
// folder is examined with lstat, opened, and compared by device and inode, so one swapped in
// between is noticed. A missing folder is created if `flags` holds O_CREAT; otherwise it is an
// error. The caller owns the descriptor returned.
UniqueFd OpenInLogDir(const std::string& path, int flags) {
  const std::filesystem::path file(path);
  const std::filesystem::path parent = file.has_parent_path() ? file.parent_path() : ".";
  const std::string folder = parent.native();
  struct stat looked {};
  if (::lstat(folder.c_str(), &looked) != 0) {
    if (errno != ENOENT || (flags & O_CREAT) == 0) {
      Errorf<IoError>("lstat %s: %s", folder, std::strerror(errno));
    }
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      Errorf<IoError>("mkdir %s: %s", folder, std::strerror(errno));
    }
    if (::lstat(folder.c_str(), &looked) != 0) {
      Errorf<IoError>("lstat %s: %s", folder, std::strerror(errno));
    }
  }
  if (!S_ISDIR(looked.st_mode)) {
    Errorf<FailedPrecondition>(
        "the log folder %s is not a plain folder (a link?): refusing to write or read in it",
        folder);
  }
  const UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!dir.valid()) Errorf<IoError>("open %s: %s", folder, std::strerror(errno));
  struct stat opened {};
  if (::fstat(dir.get(), &opened) != 0 || opened.st_dev != looked.st_dev ||
      opened.st_ino != looked.st_ino) {
    Errorf<FailedPrecondition>("the log folder %s changed while being opened: refusing it", folder);
  }
  // Only the last part of the path is used from here on, since the folder is already held open.
  // "logs/.." would lead out of it and is refused.
  const std::string name = file.filename().string();
  if (name.empty() || name == "." || name == "..") {
    Errorf<InvalidArgument>("%s names no file in the log folder", path);
  }
  // Opening relative to `dir` keeps to the folder just compared, even if its path is changed
  // meanwhile. The mode 0600 applies when the file is created.
  UniqueFd fd(::openat(dir.get(), name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd.valid()) Errorf<IoError>("open %s: %s", path, std::strerror(errno));
  return fd;
}

}  // namespace ks::upgrade
