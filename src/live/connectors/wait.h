// File: live/connectors/wait.h
//
// Waiting on a condition variable until a predicate holds, the context ends, or a time limit
// passes, whichever comes first. A context's cancellation wakes the waiter at once.
#pragma once

#include <absl/time/clock.h>
#include <absl/time/time.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <stop_token>

#include "base/context.h"

namespace ks::live::connectors {

enum class WaitEnd { kReady, kContextDone, kTimeLimit };

template <class Pred>
WaitEnd WaitFor(std::condition_variable_any& cv, std::unique_lock<std::mutex>& lock,
                const Context& ctx, absl::Duration limit, Pred ready) {
  const absl::Time end = std::min(absl::Now() + limit, ctx.deadline());
  // The stop-token forms of wait register the wake-up under the lock, so a cancellation that
  // races with the start of the wait is never lost.
  const bool ok = end == absl::InfiniteFuture()
                      ? cv.wait(lock, ctx.stop_token(), ready)
                      : cv.wait_until(lock, ctx.stop_token(), absl::ToChronoTime(end), ready);
  if (ok) return WaitEnd::kReady;
  if (ctx.Canceled() || absl::Now() >= ctx.deadline()) return WaitEnd::kContextDone;
  return WaitEnd::kTimeLimit;
}

}  // namespace ks::live::connectors
