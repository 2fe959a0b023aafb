// File: api/spooled_body.h
//
// A request body kept on disk rather than in memory: the zip sent to the activity record's
// check, up to 4 GiB. The transport's admission (AdmitSpooled) looks at the head alone: it
// refuses a declared length over the limit, or one that would leave the data folder's disk
// with less than 2 GiB free, takes the one check that may run at a time and creates the file
// ("check-*.zip" in the data folder's "tmp"); the transport then reads the body into the file.
// The file is removed, and the slot given back, when the last holder lets go of it, however
// the request ends.
//
// Thread-safe: the one-at-a-time slot is process-wide.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "api/call.h"

namespace ks::api {

// The most bytes of a spooled body.
inline constexpr uint64_t kMaxSpooledBytes = uint64_t{4} << 30;
// The free space a spooled body must leave on its disk.
inline constexpr uint64_t kSpoolFreeReserve = uint64_t{2} << 30;

// A body's file on disk and the one-at-a-time slot; both let go when this is destroyed.
class SpoolFile {
 public:
  SpoolFile(const SpoolFile&) = delete;
  SpoolFile& operator=(const SpoolFile&) = delete;
  ~SpoolFile();
  const std::filesystem::path& path() const { return path_; }

  // Takes the slot and creates a new owner-only file in `dir` (made when missing). Throws
  // ks::Error "KS3-5002" when another body is being checked, and the file system's error when
  // the file cannot be made.
  static std::shared_ptr<SpoolFile> Create(const std::filesystem::path& dir);

 private:
  explicit SpoolFile(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
};

// The admission of a spooled body over its head: sets call.admission->spool, or throws the
// refusal ("KS3-5002": "the zip is larger than 4 GB", too little free space, another check
// under way).
void AdmitSpooled(Call& call, const std::filesystem::path& dir);

// The spooled body of `call`: the file the transport read it into, else (a transport without
// admission) the in-memory body written to a new spool file. Throws "KS3-5002" "the zip is
// larger than 4 GB" when it is.
std::shared_ptr<SpoolFile> SpooledBodyOf(Call& call, const std::filesystem::path& dir);

}  // namespace ks::api
