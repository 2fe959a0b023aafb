// File: cli/signals.h
//
// A context that ends when the process receives an interrupt (SIGINT) or a termination
// request (SIGTERM), for the long-running commands. While an InterruptContext lives, both
// signals are held back from the rest of the process and picked up by one watcher thread;
// when it ends, the signal mask the caller had is restored, so the signals get their default
// handling again.
//
// REQUIRES: made on the main thread before other threads start, one at a time.
//
// Example:
//   ks::cli::InterruptContext interrupt;
//   RunServer(interrupt.context());   // returns when the context is canceled

#pragma once

#include <signal.h>

#include <stop_token>
#include <thread>

#include "base/context.h"

namespace ks::cli {

class InterruptContext {
 public:
  InterruptContext();
  ~InterruptContext();
  InterruptContext(const InterruptContext&) = delete;
  InterruptContext& operator=(const InterruptContext&) = delete;

  const Context& context() const { return context_; }
  // The signal that ended the context, or 0.
  int received() const { return received_.load(); }

 private:
  sigset_t old_mask_;
  std::stop_source source_;
  Context context_;
  std::atomic<int> received_{0};
  std::jthread watcher_;
};

}  // namespace ks::cli
