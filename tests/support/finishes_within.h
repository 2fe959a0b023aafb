// File: support/finishes_within.h
//
// A guard against hangs, not a timing test: FinishesWithin runs work on a
// thread of its own and waits for it a generous while. Work that ends has its
// exception, if any, rethrown to the caller. Work that never ends cannot be
// joined, so the guard names it on stderr and ends the test program with a
// failure instead of leaving ctest waiting for ever.
//
// Example:
//   FinishesWithin("closing the store", absl::Seconds(60), [&] { store->CheckpointAndClose(); });
#pragma once

#include <absl/time/time.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace ks::testing {

inline void FinishesWithin(const std::string& what, absl::Duration bound,
                           std::function<void()> work) {
  struct State {
    std::mutex mu;
    std::condition_variable cv;
    bool done = false;  // guarded by mu
    std::exception_ptr failure;
  };
  auto state = std::make_shared<State>();
  std::thread runner([state, work = std::move(work)] {
    std::exception_ptr failure;
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
    std::lock_guard lock(state->mu);
    state->failure = failure;
    state->done = true;
    state->cv.notify_all();
  });
  bool done;
  {
    std::unique_lock lock(state->mu);
    done = state->cv.wait_for(lock, absl::ToChronoSeconds(bound), [&] { return state->done; });
  }
  if (!done) {
    std::fprintf(stderr, "HANG: %s did not finish within %s\n", what.c_str(),
                 absl::FormatDuration(bound).c_str());
    std::fflush(stderr);
    std::_Exit(EXIT_FAILURE);
  }
  runner.join();
  if (state->failure) std::rethrow_exception(state->failure);
}

}  // namespace ks::testing
