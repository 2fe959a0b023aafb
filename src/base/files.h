// File: base/files.h
//
// File helpers with the durability and permission rules the data folder needs. WriteFileAtomic
// never leaves a half-written file under the final name: the data goes to a temporary file in
// the same folder, is flushed to disk, and only then renamed over the target. A failure at any
// point (including one thrown by the writer callback) removes the temporary file and leaves the
// old file as it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace ks {

inline constexpr std::filesystem::perms kOwnerReadWrite =
    std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
inline constexpr std::filesystem::perms kOwnerAll = std::filesystem::perms::owner_all;

// Owns a file descriptor and closes it on every way out.
class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd();

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release() { return std::exchange(fd_, -1); }
  // Closes now; returns what close(2) returned (0 when nothing was open).
  int Close();

 private:
  int fd_;
};

// Writes `data` to `path` atomically with mode `mode`.
void WriteFileAtomic(const std::filesystem::path& path, std::string_view data,
                     std::filesystem::perms mode = kOwnerReadWrite);

// As above, with the content produced by `write`, which receives an open file descriptor.
// Anything `write` throws aborts the write and is rethrown.
void WriteFileAtomicWith(const std::filesystem::path& path, std::filesystem::perms mode,
                         const std::function<void(int fd)>& write);

// Writes all of `data` to `fd`, retrying short writes; throws on failure.
void WriteAll(int fd, std::string_view data);

// Reads a whole file. Throws ks::NotFound when it does not exist, a wrapped error otherwise.
// `max_bytes` bounds what is read; a larger file throws InvalidArgument.
std::string ReadFile(const std::filesystem::path& path, size_t max_bytes = size_t{1} << 30);

// Creates `path` and missing parents with mode `mode` (owner-only by default) and tightens an
// existing folder's mode to it.
void EnsureDir(const std::filesystem::path& path, std::filesystem::perms mode = kOwnerAll);

// Flushes `dir`'s entries to disk, so a file just created, renamed or linked there survives a
// power cut. Best effort: a folder that cannot be opened is skipped.
void SyncDir(const std::filesystem::path& dir);

// Creates `dir` and its missing parents owner-only (0700); folders that exist already keep the
// rights their owner gave them.
void MakeOwnerOnlyDirs(const std::filesystem::path& dir);

// Whether `path` itself is a symbolic link (the link is not followed).
bool IsSymlink(const std::filesystem::path& path);

// Clears every permission bit of `path` that `allowed` does not hold. Left alone: a symbolic
// link, anything another user owns, and a folder shared on purpose (sticky, as /tmp is).
// Returns the bits it had when some were cleared; nothing when none had to be, or when `path`
// does not exist, is left alone or cannot be changed.
std::optional<std::filesystem::perms> NarrowMode(const std::filesystem::path& path,
                                                 std::filesystem::perms allowed);

// Permission bits as four octal digits ("0644").
std::string ModeText(std::filesystem::perms mode);

// Free bytes available to this process and total bytes of the volume holding `path`. Throws
// ks::IoError naming the path.
struct DiskSpace {
  int64_t free_bytes = 0;
  int64_t total_bytes = 0;
};
DiskSpace VolumeSpace(const std::string& path);

}  // namespace ks
