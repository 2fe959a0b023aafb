/*
 * Keeps each user's accepted question times oldest first, drops those an hour old or more, then
 * compares what remains with the limit.
 */
#include "app/rate_limiter.h"

namespace ks::app {

bool RateLimiter::Allow(int64_t user_id, int64_t limit) {
  if (limit <= 0) return true;
  const absl::Time now = clock_.Now();
  std::lock_guard lock(mu_);
  std::deque<absl::Time>& hits = hits_[user_id];
  while (!hits.empty() && now - hits.front() >= absl::Hours(1)) hits.pop_front();
  if (static_cast<int64_t>(hits.size()) >= limit) return false;
  hits.push_back(now);
  return true;
}

}  // namespace ks::app
