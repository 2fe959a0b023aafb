#include "files/engine/disk_room.h"

#include <absl/strings/str_format.h>

#include <system_error>

namespace ks::files::engine {
namespace {

constexpr uint64_t kMegabyte = 1 << 20;

}  // namespace

std::optional<uint64_t> FreeSpaceOf(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::space_info info = std::filesystem::space(path, error);
  if (error || info.available == static_cast<std::uintmax_t>(-1)) return std::nullopt;
  return info.available;
}

void RequireRoomFor(const FreeSpaceFn& free_space, const std::filesystem::path& folder,
                    uint64_t size) {
  if (size < 1) return;
  const std::optional<uint64_t> free = free_space(folder);
  // Without a reading there is no telling whether the file fits: refuse rather than fill the
  // disk the application database lives on.
  if (!free) throw Fail("KS3-3010", "the free disk space could not be read; try again shortly");
  if (*free < 2 * size) {
    throw Fail("KS3-3010",
               absl::StrFormat("there is not enough free disk space for it (%d MB free; an upload "
                               "needs twice its size)",
                               *free / kMegabyte));
  }
}

Error DiskFull() {
  return Fail("KS3-3010",
              "the disk is full; nothing was added. Free some disk space, then try "
              "again");
}

}  // namespace ks::files::engine
