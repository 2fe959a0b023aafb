#include "resultarea/area.h"

#include <filesystem>

#include "base/files.h"

namespace ks::resultarea {

namespace fs = std::filesystem;

Area::Area(std::string dir, absl::Duration ttl, int64_t max_bytes)
    : dir_(std::move(dir)),
      ttl_(ttl < absl::Nanoseconds(1) ? absl::Hours(1) : ttl),
      max_bytes_(max_bytes) {}

Area::~Area() { Close(); }

std::unique_ptr<Area> Area::Open(const std::string& dir, absl::Duration ttl, int64_t max_bytes) {
  MakeOwnerOnlyDirs(dir);
  return std::unique_ptr<Area>(new Area(dir, ttl, max_bytes));
}

void Area::Run(const Context& ctx) { (void)ctx; }

void Area::Close() {}

}  // namespace ks::resultarea
