// WriteFile: the serialised, atomic in-place change of a settings file.

#include <absl/strings/str_cat.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "base/errors.h"
#include "base/files.h"
#include "base/strings.h"
#include "base/text.h"
#include "settings/editing.h"

namespace ks::settings {
namespace {

constexpr mode_t kNewFileMode = 0600;
constexpr size_t kTempSuffixBytes = 6;

// Writers in this process take this first; the file lock then orders them against other
// processes (a flock is held per open file, so it would also order threads, but the mutex
// keeps them from piling up on the lock file).
std::mutex& WriterMutex() {
  static std::mutex* mu = new std::mutex;
  return *mu;
}

[[noreturn]] void ThrowErrno(std::string_view what, const std::string& path) {
  int err = errno;
  throw FileWriteError(ks::StrCat(what, " ", path, ": ", std::strerror(err)), err);
}

// An exclusive lock on "<path>.lock" for the life of the object.
class FileLock {
 public:
  explicit FileLock(const std::string& path)
      : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kNewFileMode)) {
    if (fd_.get() < 0) ThrowErrno("opening the lock file", path);
    while (::flock(fd_.get(), LOCK_EX) != 0) {
      if (errno != EINTR) ThrowErrno("locking", path);
    }
  }
  // Closing the descriptor releases the lock.

 private:
  UniqueFd fd_;
};

// Writes a new file: removes any file of that name, creates it exclusively with `mode`,
// writes all bytes, sets the mode again (past the umask), flushes to disk and closes.
void WriteNew(const std::string& path, std::string_view data, mode_t mode) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) ThrowErrno("removing", path);
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
  if (fd.get() < 0) ThrowErrno("creating", path);
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd.get(), data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno("writing", path);
    }
    done += static_cast<size_t>(n);
  }
  if (::fchmod(fd.get(), mode) != 0) ThrowErrno("setting the rights of", path);
  if (::fsync(fd.get()) != 0) ThrowErrno("flushing", path);
  if (fd.Close() != 0) ThrowErrno("closing", path);
}

// Gives `target` the access list (when `source` has one), then the owner and group of the
// file at `source` whose status is `source_stat`. The rights bits are set when written.
// Failures are ignored: an unprivileged writer keeps its own ownership.
void CopyOwnerAndAccess(const std::string& source, const struct stat& source_stat,
                        const std::string& target) {
  // A settings file that a service account may read through an access-list entry must stay
  // readable after an edit.
  constexpr const char* kAccessList = "system.posix_acl_access";
  constexpr size_t kMaxAccessListBytes = 64 * 1024;
  std::string acl(kMaxAccessListBytes, '\0');
  ssize_t n = ::getxattr(source.c_str(), kAccessList, acl.data(), acl.size());
  if (n > 0) ::setxattr(target.c_str(), kAccessList, acl.data(), static_cast<size_t>(n), 0);
  if (::chown(target.c_str(), source_stat.st_uid, source_stat.st_gid) != 0) {
    // Only root may give a file away; the copy then stays the writer's own.
  }
}

std::string RandomHex(size_t bytes) {
  unsigned char buf[kTempSuffixBytes] = {};
  size_t got = 0;
  while (got < bytes) {
    ssize_t n = ::getrandom(buf + got, bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno("reading random bytes for", "a temporary name");
    }
    got += static_cast<size_t>(n);
  }
  std::string out;
  for (size_t i = 0; i < bytes; ++i) ks::StrAppend(&out, absl::Hex(buf[i], absl::kZeroPad2));
  return out;
}

// A settings key must read back as itself: a name of letters, digits and underscores that
// does not start with a digit. Anything else (a line break, "=", blanks, a leading "#")
// would write a line that the reader takes for another key, or for none.
bool IsKeyName(std::string_view key) {
  if (key.empty() || (key[0] >= '0' && key[0] <= '9')) return false;
  return std::all_of(key.begin(), key.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

// The file that `path` names. When it is a symbolic link, the linked file is the one to
// change in place: renaming over the link would turn it into a plain file and leave the
// linked file behind unchanged. A link that leads nowhere is left as it is.
std::string FollowLink(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  std::error_code ec;
  std::filesystem::path target = std::filesystem::canonical(path, ec);
  return ec ? path : target.string();
}

// Whether `name` is one of the temporary names WriteFile gives `base`: ".tmp-" and
// 2 * kTempSuffixBytes lower-case hexadecimal digits after it.
bool IsTemporaryOf(std::string_view name, std::string_view base) {
  const std::string prefix = ks::StrCat(base, ".tmp-");
  if (!name.starts_with(prefix) || name.size() != prefix.size() + 2 * kTempSuffixBytes)
    return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Removes what earlier edits of `path` left behind when they were killed before renaming their
// temporary file. REQUIRES: the file lock is held, so no temporary file is still being written.
void RemoveStaleTemporaries(const std::string& path) {
  const std::filesystem::path file(path);
  const std::string base = file.filename().string();
  std::filesystem::path dir = file.parent_path();
  if (dir.empty()) dir = ".";
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (IsTemporaryOf(name, base)) ::unlink(it->path().c_str());  // best effort
  }
}

void SyncDir(const std::string& file) {
  std::string dir = std::filesystem::path(file).parent_path().string();
  UniqueFd fd(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) ::fsync(fd.get());
}

}  // namespace

void WriteFile(const std::string& named_path, std::string_view template_text,
               const Values& changes) {
  if (named_path.empty()) throw InvalidArgument("no settings file");
  for (const auto& [key, value] : changes) {
    if (!IsKeyName(key)) throw InvalidArgument(ks::StrCat(Quote(key), ": not a setting's name"));
    if (auto problem = CheckValue(value)) {
      throw InvalidArgument(ks::StrCat(key, ": ", *problem));
    }
  }

  const std::string path = FollowLink(named_path);
  std::lock_guard<std::mutex> in_process(WriterMutex());
  FileLock across_processes(path + ".lock");
  RemoveStaleTemporaries(path);

  // Read under the lock, so that an edit made by another writer since our caller looked at
  // the file is kept rather than overwritten.
  std::string text;
  mode_t mode = kNewFileMode;
  struct stat old_stat {};
  bool existed = false;
  {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
      if (errno != ENOENT) ThrowErrno("reading", path);
      text = std::string(template_text);
    } else {
      if (::fstat(fd.get(), &old_stat) != 0) ThrowErrno("reading", path);
      if (!S_ISREG(old_stat.st_mode)) {
        throw InvalidArgument(ks::StrCat(path, " is not a plain file"));
      }
      existed = true;
      mode = old_stat.st_mode & 07777;
      char buf[64 * 1024];
      while (true) {
        ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
          if (errno == EINTR) continue;
          ThrowErrno("reading", path);
        }
        if (n == 0) break;
        text.append(buf, static_cast<size_t>(n));
      }
    }
  }

  if (existed) {
    std::string backup = path + ".bak";
    try {
      WriteNew(backup, text, mode);
    } catch (const FileWriteError& e) {  // the settings file is left untouched
      throw FileWriteError(ks::StrCat("keeping a copy of the settings file: ", e.what()), e.err());
    }
    CopyOwnerAndAccess(path, old_stat, backup);
  }

  std::string temp = ks::StrCat(path, ".tmp-", RandomHex(kTempSuffixBytes));
  try {
    WriteNew(temp, Rewrite(text, changes), mode);
  } catch (...) {  // no temporary file is left; the failure travels on
    ::unlink(temp.c_str());
    throw;
  }
  if (existed) CopyOwnerAndAccess(path, old_stat, temp);
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    int err = errno;
    ::unlink(temp.c_str());
    errno = err;
    ThrowErrno("replacing", path);
  }
  SyncDir(path);
}

}  // namespace ks::settings
