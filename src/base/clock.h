// File: base/clock.h
//
// The source of "now". Code that expires, schedules or stamps things takes a Clock so tests can
// drive time with FakeClock. Both are safe for concurrent use.
#pragma once

#include <absl/time/time.h>

#include <mutex>

namespace ks {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual absl::Time Now() const = 0;
};

// The real clock; lives for the whole process.
Clock& SystemClock();

class FakeClock : public Clock {
 public:
  explicit FakeClock(absl::Time start = absl::FromUnixSeconds(1767225600))  // 2026-01-01
      : now_(start) {}

  absl::Time Now() const override;
  void Set(absl::Time t);
  void Advance(absl::Duration d);

 private:
  mutable std::mutex mu_;
  absl::Time now_;  // guarded by mu_
};

}  // namespace ks
