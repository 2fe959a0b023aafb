/*
 * Reads the Linux link /proc/self/exe, then canonicalizes its target, keeping the target as read
 * if that second step reports an error.
 */
#include "cli/program_path.h"

#include <filesystem>

#include "base/errors.h"

namespace ks::cli {

std::string ProgramPath() {
  std::error_code ec;
  const std::filesystem::path link = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) throw IoError("finding this program's path: " + ec.message());
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(link, ec);
  return (ec ? link : resolved).string();
}

}  // namespace ks::cli
