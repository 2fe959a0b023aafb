/*
 * Supplies a process-wide clock that reads the system time, and a settable one whose mutex guards
 * each read and change of its stored time.
 */
#include "base/clock.h"

#include <absl/time/clock.h>

namespace ks {
namespace {

class RealClock : public Clock {
 public:
  absl::Time Now() const override { return absl::Now(); }
};

}  // namespace

Clock& SystemClock() {
  static RealClock clock;
  return clock;
}

absl::Time FakeClock::Now() const {
  std::lock_guard lock(mu_);
  return now_;
}

void FakeClock::Set(absl::Time t) {
  std::lock_guard lock(mu_);
  now_ = t;
}

void FakeClock::Advance(absl::Duration d) {
  std::lock_guard lock(mu_);
  // The lock spans both the read and the write, so advances from several threads all add up.
  now_ += d;
}

}  // namespace ks
