#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "backup/root.h"
#include "base/files.h"
#include "base/strings.h"
#include "cli/install_support.h"

namespace ks::cli {
namespace {

namespace fs = std::filesystem;

constexpr mode_t kFolderMode = 0755;
constexpr size_t kCopyBuffer = 1 << 16;

[[noreturn]] void Fail(int error, const fs::path& where) {
  throw std::system_error(error, std::generic_category(), where.string());
}

void CopyBytes(int from, int to, const fs::path& where) {
  char buffer[kCopyBuffer];
  for (;;) {
    const ssize_t got = ::read(from, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) Fail(errno, where);
    if (got == 0) return;
    WriteAll(to, std::string_view(buffer, static_cast<size_t>(got)));
  }
}

// Copies the plain file `name` of `from` to `to` by way of "<name>.part".
void CopyFile(const backup::Root& from, const backup::Root& to, const std::string& name,
              mode_t mode) {
  const std::string part = name + ".part";
  const UniqueFd source = from.OpenAt(name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  const mode_t wanted = (mode & 07777) | S_IRUSR;
  UniqueFd written = to.OpenAt(part, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, wanted);
  try {
    CopyBytes(source.get(), written.get(), from.path() / name);
    if (::fchmod(written.get(), wanted) != 0) Fail(errno, to.path() / part);
    if (written.Close() != 0) Fail(errno, to.path() / part);
    if (::renameat(to.fd(), part.c_str(), to.fd(), name.c_str()) != 0)
      Fail(errno, to.path() / name);
  } catch (...) {  // the half-written copy goes, the failure travels on
    written.Close();
    ::unlinkat(to.fd(), part.c_str(), 0);
    throw;
  }
}

// The target folder itself, so that a target inside the source is not copied into itself.
struct FolderId {
  dev_t dev;
  ino_t ino;
};

void CopyFolder(const backup::Root& from, const backup::Root& to, const FolderId& target) {
  for (const std::string& name : from.Names()) {
    const struct stat st = from.Stat(name);
    if (S_ISLNK(st.st_mode)) continue;
    if (S_ISDIR(st.st_mode)) {
      if (st.st_dev == target.dev && st.st_ino == target.ino) continue;
      to.MakeFolder(name, kFolderMode);
      CopyFolder(from.OpenFolder(name), to.OpenFolder(name), target);
    } else if (S_ISREG(st.st_mode)) {
      CopyFile(from, to, name, st.st_mode);
    } else {
      // A pipe or device would block or never end the copy; a package holds none.
      Fail(EINVAL, from.path() / name);
    }
  }
}

}  // namespace

void CopyTree(const fs::path& source, const fs::path& target) {
  fs::create_directories(target);
  const backup::Root to = backup::Root::Open(target);
  struct stat st {};
  if (::fstat(to.fd(), &st) != 0) Fail(errno, target);
  CopyFolder(backup::Root::Open(source), to, {st.st_dev, st.st_ino});
}

}  // namespace ks::cli
