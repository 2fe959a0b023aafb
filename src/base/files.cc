/*
 * Wraps POSIX file calls so that most failures become typed exceptions carrying the operation, the
 * path and the system's reason. Replacing a file runs through one routine: a temporary sibling is
 * created, filled by a callback, synced, closed and renamed, and then its folder is synced. The
 * plain-data variant only supplies a callback that loops over write. The helpers keep no shared
 * state, so a descriptor's lifetime is bound to the UniqueFd holding it.
 */
#include "base/files.h"

#include <absl/strings/str_format.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "base/errors.h"
#include "base/strings.h"

namespace ks {
namespace fs = std::filesystem;
namespace {

// Takes the error number as an argument because later library calls may overwrite errno. Codes
// without a kind of their own, such as ENOSPC, become IoError.
[[noreturn]] void ThrowErrno(std::string_view op, const fs::path& path, int err) {
  std::string message = absl::StrFormat("%s %s: %s", op, path.string(), std::strerror(err));
  if (err == ENOENT) throw NotFound(message);
  if (err == EACCES || err == EPERM) throw PermissionDenied(message);
  if (err == EEXIST) throw AlreadyExists(message);
  throw IoError(message);
}

}  // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  // Without this test, self-assignment would close the very descriptor being kept.
  if (this != &other) {
    Close();
    fd_ = other.release();
  }
  return *this;
}

UniqueFd::~UniqueFd() { Close(); }

int UniqueFd::Close() {
  if (fd_ < 0) return 0;
  // The field becomes -1 before close runs, so a second Close or the destructor can't close a
  // number the system may have reused meanwhile.
  return ::close(std::exchange(fd_, -1));
}

void SyncDir(const fs::path& dir) {
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // best effort: the name itself is in place already
  ::fsync(fd);
  ::close(fd);
}

void MakeOwnerOnlyDirs(const fs::path& dir) {
  if (dir.empty()) return;
  std::error_code ec;
  if (fs::is_directory(dir, ec)) return;
  // Parents come first, since mkdir makes one level only. The recursion ends at an existing folder
  // or an empty path. For "a/b/" the parent is "a/b", so the outer mkdir then meets EEXIST, which
  // is accepted below.
  MakeOwnerOnlyDirs(dir.parent_path());
  if (::mkdir(dir.c_str(), 0700) == 0) return;
  // Saved at once, because the is_directory check may change errno.
  const int error = errno;
  // EEXIST is fine only when what exists is a folder (made by someone else meanwhile).
  if (error != EEXIST || !fs::is_directory(dir, ec)) {
    // A non-folder in the way is reported as ENOTDIR, and so as IoError rather than AlreadyExists.
    ThrowErrno("create folder", dir, error == EEXIST ? ENOTDIR : error);
  }
}

void WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw IoError(StrCat("write: ", std::strerror(errno)));
    }
    // A short write leaves the rest for the next round: 10 bytes with 4 accepted retries the last
    // 6. Empty data makes no call at all.
    data.remove_prefix(static_cast<size_t>(n));
  }
}

void WriteFileAtomicWith(const fs::path& path, fs::perms mode,
                         const std::function<void(int fd)>& write) {
  const fs::path dir = path.parent_path();
  // The temporary file must share the target's folder, because rename can't cross file systems.
  // For "/d/app.env" the template is "/d/.app.env.tmp-XXXXXX".
  std::string temp = (dir / StrCat(".", path.filename().string(), ".tmp-XXXXXX")).string();
  // mkostemp replaces the X characters in place, so it needs a writable, NUL-terminated buffer;
  // the real name is copied back below for rename and unlink.
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  UniqueFd fd(::mkostemp(name.data(), O_CLOEXEC));
  if (fd.get() < 0) ThrowErrno("create temporary file for", path, errno);
  temp.assign(name.data());
  try {
    // mkostemp creates the file as 0600; fchmod then sets the exact mode, which the umask doesn't
    // reduce.
    if (::fchmod(fd.get(), static_cast<mode_t>(mode)) != 0) ThrowErrno("chmod", temp, errno);
    write(fd.get());
    // The data must reach the disk before the rename, or a power cut could leave the new name on
    // incomplete content.
    if (::fsync(fd.get()) != 0) ThrowErrno("sync", temp, errno);
    // release() gives up ownership first, so the destructor won't close again, while a failure
    // reported by close still stops the rename.
    if (::close(fd.release()) != 0) ThrowErrno("close", temp, errno);
    if (::rename(temp.c_str(), path.c_str()) != 0) ThrowErrno("rename", path, errno);
  } catch (...) {  // no temporary file is left; the failure travels on
    ::unlink(temp.c_str());
    throw;
  }
  SyncDir(dir);
}

void WriteFileAtomic(const fs::path& path, std::string_view data, fs::perms mode) {
  WriteFileAtomicWith(path, mode, [&](int fd) { WriteAll(fd, data); });
}

std::string ReadFile(const fs::path& path, size_t max_bytes) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) ThrowErrno("open", path, errno);
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) ThrowErrno("stat", path, errno);
  // Rejects an oversized file before reserving memory for it.
  if (static_cast<uint64_t>(st.st_size) > max_bytes) {
    Errorf<InvalidArgument>("read %s: file is larger than %d bytes", path.string(), max_bytes);
  }
  std::string data;
  data.reserve(static_cast<size_t>(st.st_size));
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno("read", path, errno);
    }
    if (n == 0) break;
    // The size is checked again while reading, because a file may grow after fstat, and some, such
    // as those under /proc, report size 0 yet have content.
    if (data.size() + static_cast<size_t>(n) > max_bytes) {
      Errorf<InvalidArgument>("read %s: file is larger than %d bytes", path.string(), max_bytes);
    }
    data.append(buf, static_cast<size_t>(n));
  }
  return data;
}

void EnsureDir(const fs::path& path, fs::perms mode) {
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec) ThrowErrno("create folder", path, ec.value());
  fs::permissions(path, mode, fs::perm_options::replace, ec);
  if (ec) ThrowErrno("chmod", path, ec.value());
}

bool IsSymlink(const fs::path& path) {
  std::error_code ec;
  // A missing or unreadable path gives a status that isn't a symlink, so the answer is false, not
  // an exception.
  return fs::is_symlink(fs::symlink_status(path, ec));
}

std::optional<fs::perms> NarrowMode(const fs::path& path, fs::perms allowed) {
  struct stat st {};
  if (path.empty() || ::lstat(path.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return std::nullopt;
  if (st.st_uid != ::geteuid() || (S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) != 0))
    return std::nullopt;
  // Drops the file-type bits but keeps setuid, setgid and sticky, so these are cleared too unless
  // allowed holds them.
  const auto had = static_cast<fs::perms>(st.st_mode & 07777);
  // With 0644 and allowed 0600, the surplus is 0044: the mode becomes 0600 and 0644 is returned.
  // With 0600 and allowed 0700 there is no surplus, and no bit is added.
  if ((had & ~allowed) == fs::perms::none) return std::nullopt;
  if (::chmod(path.c_str(), static_cast<mode_t>(had & allowed)) != 0) return std::nullopt;
  return had;
}

std::string ModeText(fs::perms mode) {
  return absl::StrFormat("%04o", static_cast<unsigned>(mode));
}

DiskSpace VolumeSpace(const std::string& path) {
  struct statvfs info {};
  if (::statvfs(path.c_str(), &info) != 0) {
    Errorf<IoError>("free space of %s: %s", path, std::strerror(errno));
  }
  // f_bavail counts the blocks open to unprivileged users, in units of f_frsize. Both factors are
  // widened before multiplying, so the product is formed in 64 bits.
  return {static_cast<int64_t>(info.f_bavail) * static_cast<int64_t>(info.f_frsize),
          static_cast<int64_t>(info.f_blocks) * static_cast<int64_t>(info.f_frsize)};
}

}  // namespace ks
