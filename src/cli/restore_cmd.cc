/*
 * Resolves the argument to a backup folder, has backup::RestoreStopped put it into the data
 * folder, then reports where the previous contents went.
 */
#include "cli/restore_cmd.h"

#include <absl/strings/str_format.h>

#include <system_error>

#include "backup/stopped.h"
#include "base/errors.h"
#include "base/strings.h"
#include "brand/brand.h"

namespace ks::cli {
namespace {

namespace fs = std::filesystem;

bool HoldsAppDb(const fs::path& folder) {
  std::error_code ec;
  // The error_code overloads make a missing or unreadable path count as false instead of throwing.
  return fs::is_directory(folder, ec) && fs::is_regular_file(folder / "app.db", ec);
}

}  // namespace

fs::path ResolveBackup(const std::string& argument, const fs::path& data_dir) {
  const fs::path given = argument;
  const fs::path listed = data_dir / "backups" / given;
  // A path that itself holds app.db wins over a backup of the same name. For an absolute argument
  // both paths are equal, since joining an absolute path replaces the left side.
  if (!HoldsAppDb(given) && HoldsAppDb(listed)) return listed;
  std::error_code ec;
  const fs::path resolved = fs::canonical(given, ec);
  // canonical fails on a path that does not exist; the argument then goes on as typed.
  return ec ? given : resolved;
}

void RunRestore(const std::string& argument, const fs::path& data_dir, std::ostream& out) {
  const fs::path backup = ResolveBackup(argument, data_dir);
  const std::string aside = backup::RestoreStopped(data_dir, backup);
  out << absl::StrFormat("Restored %s into %s.\n", backup.string(), data_dir.string());
  if (!aside.empty()) {
    out << absl::StrFormat(
        "What the data folder held before is in %s (delete it once all is well).\n", aside);
  }
  out << "Start " << brand::Current().product << " again.\n";
}

void RestoreCommand(const Invocation& inv, Console& console, const Context&) {
  if (inv.second.empty()) {
    throw InvalidArgument(absl::StrFormat(
        "usage: %s restore <backup folder> [-config settings file]   (the folders are in "
        "backups/ in the data folder)",
        brand::Current().executable));
  }
  RunRestore(inv.second, DataDirFor(inv.options.config).data_dir, console.Out());
}

}  // namespace ks::cli
