// File: support/eventually.h
//
// Waiting for a condition instead of sleeping a fixed while: Eventually polls
// `condition` every few milliseconds until it holds or `within` has passed,
// and says which. The bound is generous on purpose: it guards against a
// condition that never comes, and a crowded machine only makes the wait
// longer, never the test wrong.
//
// Example:
//   ASSERT_TRUE(Eventually([&] { return slots.Snapshot().late == 0; }));
#pragma once

#include <absl/time/clock.h>
#include <absl/time/time.h>

#include <functional>

namespace ks::testing {

inline constexpr absl::Duration kEventually = absl::Seconds(60);

inline bool Eventually(const std::function<bool()>& condition,
                       absl::Duration within = kEventually) {
  const absl::Time deadline = absl::Now() + within;
  for (;;) {
    if (condition()) return true;
    if (absl::Now() >= deadline) return false;
    absl::SleepFor(absl::Milliseconds(5));
  }
}

}  // namespace ks::testing
