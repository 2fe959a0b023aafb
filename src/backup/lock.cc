/*
 * Opens the lock file beneath the data folder and tries a non-blocking flock on it, handing the
 * descriptor to the caller as the lock.
 */
#include "backup/lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <system_error>

#include "backup/root.h"

namespace ks::backup {

std::optional<DataFolderLock> LockDataFolder(const std::filesystem::path& data_dir) {
  const Root root = Root::Open(data_dir);
  UniqueFd fd = root.OpenAt(".lock", O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
  while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    // Closing this descriptor on return does not disturb the holder's lock.
    if (errno == EWOULDBLOCK) return std::nullopt;
    throw std::system_error(errno, std::generic_category(),
                            "lock " + (data_dir / ".lock").string());
  }
  return DataFolderLock(std::move(fd));
}

}  // namespace ks::backup
