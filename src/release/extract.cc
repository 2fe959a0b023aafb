/*
 * Unpacks one zip entry into a file, and gives one file the owner of another. Extract checks the
 * names and opens the entry before it creates the output, so a refused name leaves the folder
 * untouched. From then on the output object removes its file on destruction unless SyncAndClose
 * has finished, which covers an exception anywhere in the copying.
 */
#include "release/extract.h"

#include <absl/strings/str_format.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "base/errors.h"

namespace ks::release {
namespace {

constexpr mode_t kOwnerOnly = 0700;

bool HasDrive(std::string_view name) {
  return name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]));
}

// The output path is built from `file_name` alone, yet the entry's own name must be plain too. A
// slash is allowed only in the latter: "bin/app" passes as an entry name and fails as a file name.
void RequireSafeNames(const ZipEntry& entry, std::string_view file_name) {
  const std::string_view raw = entry.name;
  if (raw.find('\0') != std::string_view::npos || raw.find('\\') != std::string_view::npos ||
      HasDrive(raw)) {
    Errorf<InvalidArgument>("the entry %s cannot be unpacked: its name is not a plain path", raw);
  }
  if (file_name.empty() || file_name == "." || file_name == ".." ||
      file_name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos ||
      HasDrive(file_name)) {
    Errorf<InvalidArgument>("%s is not a plain file name", file_name);
  }
}

// The file descriptor, closed once; the file is removed unless the copy was kept.
class OutputFile {
 public:
  explicit OutputFile(std::filesystem::path path) : path_(std::move(path)) {
    do {
      // O_NOFOLLOW makes the open fail when the last part of the path is a link, instead of
      // emptying the link's target.
      fd_ =
          ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, kOwnerOnly);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) Errorf<IoError>("create %s: %s", path_.string(), std::strerror(errno));
    // A file that was there keeps its old permissions through O_CREAT.
    if (::fchmod(fd_, kOwnerOnly) != 0) {
      Errorf<IoError>("chmod %s: %s", path_.string(), std::strerror(errno));
    }
  }
  ~OutputFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!kept_) ::unlink(path_.c_str());
  }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // write may take fewer bytes than it was given, so the loop goes on with the rest.
  void Write(const char* data, size_t size) {
    while (size > 0) {
      const ssize_t wrote = ::write(fd_, data, size);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote < 0) Errorf<IoError>("write %s: %s", path_.string(), std::strerror(errno));
      data += wrote;
      size -= static_cast<size_t>(wrote);
    }
  }

  void SyncAndClose() {
    if (::fsync(fd_) != 0) Errorf<IoError>("flush %s: %s", path_.string(), std::strerror(errno));
    const int fd = fd_;
    // Cleared before the close, so the destructor cannot close the number again after a failure,
    // when it may already belong to another file.
    fd_ = -1;
    if (::close(fd) != 0) Errorf<IoError>("close %s: %s", path_.string(), std::strerror(errno));
    // Set last: if the flush or the close fails, the destructor still removes the file.
    kept_ = true;
  }

 private:
  const std::filesystem::path path_;
  int fd_ = -1;
  bool kept_ = false;
};

}  // namespace

std::filesystem::path Extract(const Zip& zip, const ZipEntry& entry,
                              const std::filesystem::path& folder, std::string_view file_name) {
  RequireSafeNames(entry, file_name);
  const std::unique_ptr<Reader> reader = zip.OpenEntry(entry);
  const std::filesystem::path path = folder / std::string(file_name);
  OutputFile out(path);
  std::string buffer(64 * 1024, '\0');
  for (;;) {
    const size_t got = reader->Read(buffer.data(), buffer.size());
    if (got == 0) break;
    out.Write(buffer.data(), got);
  }
  out.SyncAndClose();
  return path;
}

void MatchOwner(const std::filesystem::path& file, const std::filesystem::path& like) {
  struct stat old {};
  if (::stat(like.c_str(), &old) != 0) {
    Errorf<IoError>("stat %s: %s", like.string(), std::strerror(errno));
  }
  // The owner is read and changed through one descriptor, so both concern the same file even if
  // the path is replaced meanwhile.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) Errorf<IoError>("open %s: %s", file.string(), std::strerror(errno));
  struct stat now {};
  const bool same = ::fstat(fd, &now) == 0 && now.st_uid == old.st_uid && now.st_gid == old.st_gid;
  // Skipped when owner and group already match, so an account that may not change owners still
  // succeeds then.
  const int failed = same ? 0 : ::fchown(fd, old.st_uid, old.st_gid);
  // Saved here because close may overwrite errno before the message is built.
  const int error = errno;
  ::close(fd);
  if (failed != 0) {
    Errorf<IoError>("give %s the owner of %s: %s", file.string(), like.string(),
                    std::strerror(error));
  }
}

}  // namespace ks::release
