#include "store/disk_reserve.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <system_error>

#include "base/errors.h"

namespace ks::store {
namespace {

std::filesystem::path ReservePath(const std::filesystem::path& db) {
  return std::filesystem::path(db.string() + ".reserve");
}

}  // namespace

void KeepDiskReserve(const std::filesystem::path& db) noexcept {
  const std::filesystem::path reserve = ReservePath(db);
  std::error_code error;
  if (std::filesystem::file_size(reserve, error) == kDiskReserveBytes && !error) return;
  const int fd = ::open(reserve.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  // Blocks really taken (not a sparse file), or none: a reserve the disk could not hold
  // would free nothing when given up.
  const bool kept = ::posix_fallocate(fd, 0, static_cast<off_t>(kDiskReserveBytes)) == 0;
  ::close(fd);
  if (!kept) std::filesystem::remove(reserve, error);
}

bool ReleaseDiskReserve(const std::filesystem::path& db) noexcept {
  std::error_code error;
  return std::filesystem::remove(ReservePath(db), error);
}

bool IsDiskFull(const SqliteError& e) { return e.code() == SQLITE_FULL; }

bool FailedForSpace(const std::exception& e) {
  if (const SqliteError* sqlite = As<SqliteError>(e); sqlite != nullptr && IsDiskFull(*sqlite)) {
    return true;
  }
  if (const auto* system = As<std::system_error>(e);
      system != nullptr && system->code() == std::errc::no_space_on_device) {
    return true;
  }
  // A wrapping error's text carries its cause's, so one look covers the chain.
  return std::string_view(e.what()).find("No space left on device") != std::string_view::npos;
}

}  // namespace ks::store
