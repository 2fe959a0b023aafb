// File: logging/rotating.h
//
// The log file writer. Lines are appended to one file; before a line would
// take the file past 10 MiB the file is rotated: "<name>.1" to "<name>.4"
// move up by one (the old ".5" is replaced), the current file becomes ".1"
// and a fresh empty file takes its place. A line longer than the limit
// rotates first and is then written whole into the fresh file.
//
// Thread-safe: one lock makes each line's size check, rotation and write one
// step, so lines never interleave and a rotation happens once.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>

#include "logging/slog/json_handler.h"

namespace ks::logging {

inline constexpr int64_t kMaxLogFileBytes = 10485760;  // 10 MiB
inline constexpr int kKeptLogFiles = 5;

class RotatingFile : public slog::Writer {
 public:
  // Opens `path` for appending, creating it with permissions 0640 when
  // missing; the size starts at the file's current length.
  // Throws std::system_error ("open <path>: <reason>") on failure.
  static std::shared_ptr<RotatingFile> Open(std::string path);

  ~RotatingFile() override;
  RotatingFile(const RotatingFile&) = delete;
  RotatingFile& operator=(const RotatingFile&) = delete;

  // Writes one line, rotating first when needed. A failed rotation is
  // reported on standard error and the line still goes to the current file.
  // After Close, fails with EBADF.
  std::error_code Write(std::string_view line) override;

  // Closes the current file; EINVAL when it is already closed.
  std::error_code Close();

  const std::string& path() const { return path_; }

 private:
  RotatingFile(std::string path, int fd, int64_t size)
      : path_(std::move(path)), f_(fd), size_(size) {}

  // REQUIRES: mu_ held.
  std::error_code Rotate();

  std::mutex mu_;
  const std::string path_;
  int f_;         // guarded by mu_; -1 once closed
  int64_t size_;  // guarded by mu_
};

}  // namespace ks::logging
