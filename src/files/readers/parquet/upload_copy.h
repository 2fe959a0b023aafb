// File: files/readers/parquet/upload_copy.h
//
// A private, readable copy of an upload under a path the database can open.
// The copy lives in memory when the system allows it (an anonymous in-memory
// file, opened through /proc/self/fd) and the upload is small beside the
// machine's memory (at most an eighth of it), and otherwise in a temporary
// file ("tmp<random>.parquet", mode 0600) in the folder UseCopyFolder chose.
// The copy goes when the object does, whatever the way out.
//
// Thread-safety: copies may be made from any thread; UseCopyFolder runs once
// at start-up, before any copy is made.
//
// Example:
//   UploadCopy copy = UploadCopy::Make(bytes);
//   duck::Exec(conn, "... read_parquet('" + copy.path() + "') ...");
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ks::files::readers::parquet {

class UploadCopy {
 public:
  // The copy in memory, or else on disk.
  static UploadCopy Make(std::string_view data);
  // The copy in memory; nullopt when the system cannot make or open one.
  static std::optional<UploadCopy> InMemory(std::string_view data);
  // The copy in a temporary file; throws the file system's error.
  static UploadCopy OnDisk(std::string_view data);

  UploadCopy(UploadCopy&& other) noexcept;
  UploadCopy& operator=(UploadCopy&& other) = delete;
  UploadCopy(const UploadCopy&) = delete;
  UploadCopy& operator=(const UploadCopy&) = delete;
  ~UploadCopy();

  const std::string& path() const { return path_; }
  bool in_memory() const { return in_memory_; }

 private:
  UploadCopy(int fd, std::string path, bool in_memory)
      : fd_(fd), path_(std::move(path)), in_memory_(in_memory) {}

  int fd_;  // the in-memory file, held open while the copy lives; -1 on disk
  std::string path_;
  bool in_memory_;
};

// Creates `folder` (mode 0700, parents too), removes copies that a run which
// ended left there ("tmp*.parquet" older than a day; younger ones may be in
// use by another process sharing the folder) and makes it the place of later
// copies on disk. Throws when the folder cannot be created.
void UseCopyFolder(const std::string& folder);

// The machine's physical memory in bytes; 0 when it cannot be told.
int64_t MachineMemory();

}  // namespace ks::files::readers::parquet
