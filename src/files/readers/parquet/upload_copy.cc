/*
 * Puts a block of bytes where it can be opened by path, and ties its removal to a C++ object. Make
 * tries memory first and falls back to OnDisk, whose folder comes from a global that UseCopyFolder
 * sets under a mutex. The destructor then closes the descriptor or unlinks the file, depending on
 * in_memory_. Failures in memory come back as nullopt and lead to the disk, while failures on disk
 * are thrown with the errno text.
 */
#include "files/readers/parquet/upload_copy.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "base/errors.h"
#include "base/files.h"
#include "base/strings.h"

namespace ks::files::readers::parquet {
namespace {

namespace fs = std::filesystem;

constexpr int kCreateAttempts = 100;
// A copy older than this was left by a process that ended without removing
// it; a younger one may be being read by another process right now.
constexpr auto kLeftoverAge = std::chrono::hours(24);
// Holds 37 characters, matching the % 37 in CreateTemp; change the two together, or the index can
// run past the text.
constexpr char kNameAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789_";
// An upload above this share of the machine's memory is copied to disk,
// where the copy does not hold memory the machine may need.
constexpr int64_t kMemoryShare = 8;

std::mutex folder_mu;
std::string copy_folder;  // guarded by folder_mu

// Reads errno while building the message, so call it straight after the failing call, before
// anything else can change errno.
ks::IoError SysError(const std::string& what, const std::string& path) {
  return ks::IoError(ks::StrCat(what, " ", path, ": ", std::strerror(errno)));
}

std::string CopyFolder() {
  std::lock_guard<std::mutex> lock(folder_mu);
  std::error_code ec;
  if (!copy_folder.empty() && fs::is_directory(copy_folder, ec)) return copy_folder;
  return fs::temp_directory_path(ec).string();
}

std::pair<UniqueFd, std::string> CreateTemp() {
  const fs::path folder = CopyFolder();
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    unsigned char random[8];
    if (getrandom(random, sizeof random, 0) != sizeof random) {
      throw ks::Internal(ks::StrCat("getrandom: ", std::strerror(errno)));
    }
    std::string name = "tmp";
    for (unsigned char b : random) name += kNameAlphabet[b % 37];
    name += ".parquet";
    std::string path = (folder / name).string();
    // O_EXCL makes open fail with EEXIST when the name is taken, so an existing file is not
    // reused; only that error leads to another random name.
    UniqueFd fd(open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (fd.valid()) return {std::move(fd), std::move(path)};
    if (errno != EEXIST) throw SysError("open", path);
  }
  // Reached when every attempt met a taken name. The 8 is the length of ".parquet", the suffix
  // mkostemps must step over to find the X's.
  std::string pattern = (folder / "tmpXXXXXX.parquet").string();
  UniqueFd fd(mkostemps(pattern.data(), 8, O_CLOEXEC));
  if (!fd.valid()) throw SysError("mkstemps", pattern);
  return {std::move(fd), std::move(pattern)};
}

// Writes all of `data`; false on failure.
bool WriteWhole(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

UploadCopy UploadCopy::Make(std::string_view data) {
  // With an unknown machine size (0) the share is 0 too, so only an empty upload is tried in
  // memory.
  if (static_cast<int64_t>(data.size()) <= MachineMemory() / kMemoryShare) {
    if (std::optional<UploadCopy> copy = InMemory(data)) return std::move(*copy);
  }
  return OnDisk(data);
}

std::optional<UploadCopy> UploadCopy::InMemory(std::string_view data) {
  UniqueFd fd(memfd_create("upload.parquet", MFD_CLOEXEC));
  if (!fd.valid() || !WriteWhole(fd.get(), data)) return std::nullopt;
  std::string path = ks::StrCat("/proc/self/fd/", fd.get());
  // Without /proc (a sandbox, a container without it) the copy has no path.
  if (access(path.c_str(), R_OK) != 0) return std::nullopt;
  // The descriptor passes to the copy here; the /proc/self/fd path works only while it stays open.
  return UploadCopy(fd.release(), std::move(path), true);
}

UploadCopy UploadCopy::OnDisk(std::string_view data) {
  auto [fd, path] = CreateTemp();
  // Made before writing, so that its destructor unlinks the file if a throw below leaves it half
  // written.
  UploadCopy copy(-1, std::move(path), false);
  if (!WriteWhole(fd.get(), data)) throw SysError("write", copy.path_);
  // Closed by hand because some write errors are reported only at close.
  if (fd.Close() != 0) throw SysError("close", copy.path_);
  return copy;
}

UploadCopy::UploadCopy(UploadCopy&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      in_memory_(other.in_memory_) {
  // A moved-from string may keep its text; once cleared, the old object's destructor has nothing
  // to unlink.
  other.path_.clear();
}

UploadCopy::~UploadCopy() {
  if (in_memory_) {
    if (fd_ >= 0) close(fd_);
  } else if (!path_.empty()) {
    unlink(path_.c_str());
  }
}

void UseCopyFolder(const std::string& folder) {
  // Each missing folder on the way is made owner-only.
  fs::path made;
  for (const fs::path& part : fs::path(folder)) {
    made /= part;
    if (mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) {
      throw SysError("mkdir", made.string());
    }
  }
  std::error_code ec;
  // mkdir's EEXIST also covers a plain file of that name, which is caught here; errno is set by
  // hand for SysError's message.
  if (!fs::is_directory(folder, ec)) {
    errno = ENOTDIR;
    throw SysError("mkdir", folder);
  }
  const auto cutoff = fs::file_time_type::clock::now() - kLeftoverAge;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with("tmp") || !name.ends_with(".parquet")) continue;
    std::error_code time_ec;
    const fs::file_time_type modified = fs::last_write_time(it->path(), time_ec);
    if (time_ec || modified > cutoff) continue;
    std::error_code ignored;
    fs::remove(it->path(), ignored);
  }
  std::lock_guard<std::mutex> lock(folder_mu);
  copy_folder = folder;
}

int64_t MachineMemory() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || page <= 0) return 0;
  return static_cast<int64_t>(pages) * page;
}

}  // namespace ks::files::readers::parquet
