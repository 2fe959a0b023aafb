// File: app/rate_limiter.h
//
// The hourly question limit: a per-user count of questions over a sliding hour. `Allow`
// records a question when it is under the limit and refuses it (without recording) when
// the questions of the last hour already reach it.
//
// Thread-safe: one limiter serves every request; its own lock guards the counts.
//
// Example:
//   if (!limiter.Allow(user.id, 60)) throw Fail("KS3-1007", "the limit is 60 per hour");
#pragma once

#include <absl/container/flat_hash_map.h>
#include <absl/time/time.h>

#include <cstdint>
#include <deque>
#include <mutex>

#include "base/clock.h"

namespace ks::app {

class RateLimiter {
 public:
  explicit RateLimiter(const Clock& clock = SystemClock()) : clock_(clock) {}

  // A limit of 0 or less always allows (and records nothing).
  bool Allow(int64_t user_id, int64_t limit);

 private:
  const Clock& clock_;
  std::mutex mu_;
  absl::flat_hash_map<int64_t, std::deque<absl::Time>> hits_;  // guarded by mu_
};

}  // namespace ks::app
