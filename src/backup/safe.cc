/*
 * Opens and copies backup entries by looking first and comparing afterwards: an entry is examined
 * without following links, opened beneath its Root, and the opened thing's device and inode must
 * match what was seen. OpenFolderNoLink and OpenBackup both end in OpenSeenFolder, which does this
 * for folders; OpenPlain does it for files, and CopyPlain reads through OpenPlain. CheckDataFolder
 * only looks and keeps nothing open, so its answer holds for the moment of the call.
 */
#include "backup/safe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>

#include "backup/naming.h"
#include "base/strings.h"
#include "brand/brand.h"

namespace ks::backup {
namespace fs = std::filesystem;

namespace {

constexpr size_t kCopyChunk = 1 << 16;

// Both numbers are needed, since the same inode number can occur on two file systems.
bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens the real folder `leaf`, already looked at as `seen`, beneath `parent`.
Root OpenSeenFolder(const Root& parent, const std::string& leaf, const struct stat& seen) {
  const auto refuse = [&] { throw NotPlainError(parent.path().string(), leaf); };
  if (!S_ISDIR(seen.st_mode)) refuse();
  // Root has no default constructor; the optional lets it be opened inside the try and used after
  // it.
  std::optional<Root> folder;
  try {
    folder.emplace(parent.OpenFolder(leaf));
  } catch (const std::system_error&) {  // swapped for a link or a file since the look
    refuse();
  }
  // The empty name stands for the opened folder itself, so this describes what was really opened,
  // not what the name leads to by now.
  const struct stat now = folder->Stat("");
  if (!SameFile(now, seen)) refuse();
  return std::move(*folder);
}

}  // namespace

NotPlainError::NotPlainError(std::string_view folder, std::string_view name)
    : PermissionDenied(StrCat(name, " in ", folder,
                              " is not a plain file or folder (a link?): refusing to back up or "
                              "restore through it")) {}

fs::path CleanPath(const fs::path& path) {
  fs::path clean = path.lexically_normal();
  // For example "a/b/.." normalises to "a/", which has an empty file name and becomes "a". The
  // root "/" keeps its separator.
  if (!clean.has_filename() && clean.has_parent_path() && clean != clean.root_path()) {
    clean = clean.parent_path();
  }
  return clean;
}

void CheckDataFolder(const fs::path& data_dir) {
  const Root root = Root::Open(data_dir);
  // The folders go first, so that a link or file at `files` is named itself before
  // files/files.duckdb is looked up through it. Links in `data_dir` itself are followed by
  // Root::Open.
  for (const char* folder : {"files", "backups"}) {
    if (const auto st = root.Look(folder); st && !S_ISDIR(st->st_mode)) {
      throw NotPlainError(data_dir.string(), folder);
    }
  }
  for (const char* file : {"app.db", "app.db-wal", "app.db-shm", "vault.key", "files/files.duckdb",
                           "files/files.duckdb.wal"}) {
    if (const auto st = root.Look(file); st && !S_ISREG(st->st_mode)) {
      throw NotPlainError(data_dir.string(), fs::path(file).make_preferred().string());
    }
  }
}

Root OpenFolderNoLink(const fs::path& path) {
  const fs::path clean = CleanPath(path);
  // A bare name such as "day" has no parent part and is looked up in the current folder. Links in
  // the parent path are followed; only the last element must be a real folder.
  const fs::path parent_path = clean.has_parent_path() ? clean.parent_path() : fs::path(".");
  const Root parent = Root::Open(parent_path);
  const std::string leaf = clean.filename().string();
  return OpenSeenFolder(parent, leaf, parent.Stat(leaf));
}

Root OpenBackup(const fs::path& path) {
  const fs::path clean = CleanPath(path);
  const std::string product = brand::Current().product;
  std::optional<Root> parent;
  try {
    // For /a/b/c both b and c must be real folders, while a link at /a is still followed.
    parent.emplace(OpenFolderNoLink(clean.has_parent_path() ? clean.parent_path() : "."));
  } catch (...) {  // every failure to open the parent says which backup it was
    Wrap(StrCat(clean.string(), " is not a ", product, " backup"));
  }
  const std::string leaf = clean.filename().string();
  // Look, unlike Stat, gives nothing for a missing folder, which leads to the message below
  // instead of a bare ENOENT.
  const std::optional<struct stat> seen = parent->Look(leaf);
  if (!seen) {
    throw InvalidArgument(
        StrCat(clean.string(), " is not a ", product, " backup: it has no ", kAppDb));
  }
  return OpenSeenFolder(*parent, leaf, *seen);
}

bool IsRealFolder(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

UniqueFd OpenPlain(const Root& root, std::string_view name) {
  const auto refuse = [&] { throw NotPlainError(root.path().string(), name); };
  // A missing file leaves here as ENOENT, not as NotPlainError; ReadKey in verify.cc counts on
  // that to treat a missing key as absent.
  const struct stat seen = root.Stat(name);
  if (!S_ISREG(seen.st_mode)) refuse();
  // O_NONBLOCK: a named pipe swapped in after the look must not hang the open.
  UniqueFd fd;
  try {
    fd = root.OpenAt(name, O_RDONLY | O_NOCTTY | O_NONBLOCK);
  } catch (const std::system_error& e) {  // a link met on the way is a swapped entry
    if (e.code().value() == ELOOP || e.code().value() == EXDEV) refuse();
    throw;
  }
  struct stat opened {};
  // The second look goes through the descriptor, so no later rename can change its answer.
  if (::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode) || !SameFile(opened, seen)) {
    refuse();
  }
  return fd;
}

void CopyPlain(const Root& from, std::string_view from_name, const Root& to,
               std::string_view to_name) {
  // The source is opened first, so a refused source leaves no target behind.
  const UniqueFd source = OpenPlain(from, from_name);
  UniqueFd target = to.OpenAt(to_name, O_WRONLY | O_CREAT | O_EXCL, 0600);
  const std::string target_path = (to.path() / std::string(to_name)).string();
  std::array<char, kCopyChunk> buffer;
  for (;;) {
    const ssize_t got = ::read(source.get(), buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      throw std::system_error(errno, std::generic_category(),
                              StrCat("read ", (from.path() / std::string(from_name)).string()));
    }
    if (got == 0) break;
    WriteAll(target.get(), std::string_view(buffer.data(), static_cast<size_t>(got)));
  }
  if (::fsync(target.get()) != 0) {
    throw std::system_error(errno, std::generic_category(), "sync " + target_path);
  }
  // Closed by hand because a destructor could not report a failed close.
  if (target.Close() != 0) {
    throw std::system_error(errno, std::generic_category(), "close " + target_path);
  }
}

}  // namespace ks::backup
