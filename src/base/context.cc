/*
 * Derives narrower contexts by copying the whole value and changing one field, so a callee's
 * limits don't reach its caller's context. Cancellation and the deadline stay separate until Check
 * tests both.
 */
#include "base/context.h"

#include <algorithm>

#include "base/errors.h"

namespace ks {

Context Context::WithDeadline(absl::Time deadline) const {
  Context copy = *this;
  // With 10 seconds left on the parent, WithTimeout of 30 seconds still leaves 10.
  copy.deadline_ = std::min(deadline_, deadline);
  return copy;
}

Context Context::WithTimeout(absl::Duration timeout, const Clock& clock) const {
  return WithDeadline(clock.Now() + timeout);
}

Context Context::WithStop(std::stop_token stop) const {
  Context copy = *this;
  // Replaces the earlier token; the copy no longer sees stop requests made through the old one.
  copy.stop_ = std::move(stop);
  return copy;
}

Context Context::WithUser(std::string user) const {
  Context copy = *this;
  copy.user_ = std::move(user);
  return copy;
}

Context Context::WithJob(std::string job) const {
  Context copy = *this;
  copy.job_ = std::move(job);
  return copy;
}

Context Context::WithPurpose(std::string purpose) const {
  Context copy = *this;
  copy.purpose_ = std::move(purpose);
  return copy;
}

void Context::Check(const Clock& clock) const {
  // Cancellation is tested first, so it wins when the deadline has passed too. The ks:: is needed
  // because plain Canceled names the member function here.
  if (Canceled()) throw ks::Canceled("context canceled");
  if (Expired(clock)) throw Timeout("context deadline exceeded");
}

absl::Duration Context::Remaining(const Clock& clock) const {
  if (deadline_ == absl::InfiniteFuture()) return absl::InfiniteDuration();
  return std::max(deadline_ - clock.Now(), absl::ZeroDuration());
}

}  // namespace ks
