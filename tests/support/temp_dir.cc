/*
 * Makes a uniquely named folder and deletes its whole tree in the destructor, where file errors go
 * to an error_code instead of being thrown.
 */
#include "support/temp_dir.h"

#include <stdlib.h>

#include <stdexcept>
#include <string>
#include <system_error>

#include "base/errors.h"

namespace ks::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "ks-test-XXXXXX").string();
  // mkdtemp replaces the six X characters in place, so pattern holds the real name only after this
  // call.
  if (::mkdtemp(pattern.data()) == nullptr) throw ks::Internal("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Tests may leave read-only files or folders behind: make them removable first.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // Changing permissions follows links, so links are skipped: their targets may lie outside the
    // folder.
    if (!it->is_symlink(ec)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
    }
  }
  std::filesystem::remove_all(path_, ec);
}

}  // namespace ks::testing
