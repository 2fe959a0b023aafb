/*
 * Walks a package folder to its full depth and maps each plain file's relative path to its size
 * and a function that opens it later.
 */
#include "release/dir_entries.h"

#include <system_error>

#include "base/errors.h"

namespace ks::release {

Entries DirEntries(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  Entries entries;
  std::error_code error;
  fs::recursive_directory_iterator walk(folder, error);
  // Every step reports into the same `error`, which ends the loop and is turned into the exception
  // after it.
  for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
    const fs::directory_entry& item = *walk;
    // Does not follow links, so a link to a plain file is refused too.
    const fs::file_status status = item.symlink_status(error);
    if (error) break;
    if (fs::is_directory(status)) continue;
    const std::string relative = item.path().lexically_relative(folder).generic_string();
    if (!fs::is_regular_file(status)) {
      Errorf<InvalidArgument>(
          "the package is not as it was signed: %s is a link or another kind of entry, not a "
          "plain file",
          relative);
    }
    const auto size = item.file_size(error);
    if (error) break;
    // The function outlives this step of the walk, so it holds its own copy of the path.
    const fs::path path = item.path();
    entries[relative] = Entry{static_cast<int64_t>(size), [path] { return OpenPlain(path); }};
  }
  if (error) Errorf<IoError>("reading %s: %s", folder.string(), error.message());
  return entries;
}

}  // namespace ks::release
