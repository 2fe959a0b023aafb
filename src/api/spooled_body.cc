/*
 * Keeps a large request body in a file on disk, behind a process-wide flag that admits one holder
 * at a time. AdmitSpooled refuses by declared length and free space before SpoolFile::Create takes
 * the flag; SpooledBodyOf later hands over that same file, or writes an in-memory body to a new
 * one. Create sets the flag and the SpoolFile destructor clears it, so the slot stays taken as
 * long as some shared_ptr holds the file.
 */
#include "api/spooled_body.h"

#include <absl/strings/numbers.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "base/errors.h"
#include "base/strings.h"
#include "errcodes/error.h"
#include "store/random.h"

namespace ks::api {
namespace {

namespace fs = std::filesystem;

// Checking a zip reads all of it: one at a time keeps the disk and the store answering others.
std::atomic<bool> check_running{false};

Error TooLarge() { return ks::Fail("KS3-5002", "the zip is larger than 4 GB"); }

// Writes all of `bytes` to `fd`.
void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::system_error(errno, std::generic_category(), "writing the spooled zip");
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace

std::shared_ptr<SpoolFile> SpoolFile::Create(const fs::path& dir) {
  // exchange returns the old value: true means another holder has the slot, so this caller throws
  // without clearing a flag it does not own. That is why Release is set up only after this test.
  if (check_running.exchange(true)) {
    throw ks::Fail("KS3-5002", "another zip is being checked; try again when it is done");
  }
  // From here the slot is ours: a failure below gives it back.
  struct Release {
    bool armed = true;
    ~Release() {
      if (armed) check_running = false;
    }
  } release;
  fs::create_directories(dir);
  for (int attempt = 0;; ++attempt) {
    fs::path path = dir / StrCat("check-", store::HexLower(store::RandomBytes(8)), ".zip");
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      release.armed = false;
      return std::shared_ptr<SpoolFile>(new SpoolFile(std::move(path)));
    }
    // Only a name that is already taken is tried again, with fresh random bytes: attempts 0 to 8
    // make nine tries. Another error throws at once, and Release then frees the slot.
    if (errno != EEXIST || attempt >= 8) {
      throw std::system_error(errno, std::generic_category(),
                              StrCat("creating a spool file in ", dir.string()));
    }
  }
}

SpoolFile::~SpoolFile() {
  std::error_code ignored;  // a destructor must not throw; a file left behind costs disk only
  fs::remove(path_, ignored);
  check_running = false;
}

void AdmitSpooled(Call& call, const fs::path& dir) {
  uint64_t declared = 0;
  // Without a Content-Length, declared stays 0 and only the reserve is asked for; SpooledBodyOf
  // measures the real size later.
  if (std::string length = call.Header("Content-Length"); !length.empty()) {
    if (!absl::SimpleAtoi(length, &declared) || declared > kMaxSpooledBytes) throw TooLarge();
  }
  std::error_code ec;
  fs::create_directories(dir, ec);
  fs::space_info space = fs::space(dir, ec);
  // The reserve is compared first because the numbers are unsigned: with 1 GiB available the
  // subtraction would wrap to a huge value and pass. With 5 GiB available, up to 3 GiB may be
  // declared. If the space cannot be read, this test is skipped.
  if (!ec &&
      (space.available < kSpoolFreeReserve || space.available - kSpoolFreeReserve < declared)) {
    throw ks::Fail("KS3-5002", "there is not enough free disk space to check this zip");
  }
  call.admission->spool = SpoolFile::Create(dir);
}

std::shared_ptr<SpoolFile> SpooledBodyOf(Call& call, const fs::path& dir) {
  if (call.body_too_large) throw TooLarge();
  if (call.admission && call.admission->spool) {
    std::error_code ec;
    uint64_t size = fs::file_size(call.admission->spool->path(), ec);
    if (ec) throw ks::Fail("KS3-5002", "the zip could not be read");
    if (size > kMaxSpooledBytes) throw TooLarge();
    return call.admission->spool;
  }
  const std::string body = call.TakeBody();
  if (body.size() > kMaxSpooledBytes) throw TooLarge();
  std::shared_ptr<SpoolFile> spool = SpoolFile::Create(dir);
  int fd = ::open(spool->path().c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "opening the spooled zip");
  struct Close {
    int fd;
    ~Close() { ::close(fd); }
  } close_fd{fd};
  WriteAll(fd, body);
  return spool;
}

}  // namespace ks::api
