// File: live/connectors/wait.h
//
// Waiting on a condition variable until a predicate holds, the context ends, or a time limit
// passes, whichever comes first. A context's cancellation wakes the waiter at once.
#pragma once

#include <absl/time/clock.h>
#include <absl/time/time.h>

#include <condition_variable>
#include <mutex>
#include <stop_token>

#include "base/context.h"

namespace ks::live::connectors {

enum class WaitEnd { kReady, kContextDone, kTimeLimit };

template <class Pred>
WaitEnd WaitFor(std::condition_variable_any& cv, std::unique_lock<std::mutex>& lock,
                const Context& ctx, absl::Duration limit, Pred ready) {
  const absl::Time until = absl::Now() + limit;
  std::stop_callback wake(ctx.stop_token(), [&] {
    std::lock_guard<std::mutex> guard(*lock.mutex());
    cv.notify_all();
  });
  while (!ready()) {
    if (ctx.Canceled() || absl::Now() >= ctx.deadline()) return WaitEnd::kContextDone;
    if (absl::Now() >= until) return WaitEnd::kTimeLimit;
    const absl::Time next = std::min(until, ctx.deadline());
    cv.wait_until(lock, absl::ToChronoTime(next));
  }
  return WaitEnd::kReady;
}

}  // namespace ks::live::connectors
