// File: resultarea/area.h
//
// The result area: every answered query's rows, already masked, kept per browser session in
// a temporary DuckDB file under the data folder's "results" folder, so that the browser can
// fetch them again. A sweep removes results unused for the time to keep and holds the folder
// under a size cap.
//
// Thread-safe: one Area serves every request.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "absl/time/time.h"
#include "base/context.h"

namespace ks::resultarea {

class Area {
 public:
  // Makes `dir` (owner-only) and deletes the session files an earlier run left there. A time
  // to keep below one nanosecond becomes one hour; a size cap of 0 or less means none.
  static std::unique_ptr<Area> Open(const std::string& dir, absl::Duration ttl, int64_t max_bytes);

  Area(const Area&) = delete;
  Area& operator=(const Area&) = delete;
  ~Area();

  // Sweeps every 60 seconds until `ctx` is cancelled, then closes the area.
  void Run(const Context& ctx);
  // Closes and deletes every session file.
  void Close();

 private:
  Area(std::string dir, absl::Duration ttl, int64_t max_bytes);
  const std::string dir_;
  const absl::Duration ttl_;
  const int64_t max_bytes_;
};

}  // namespace ks::resultarea
