/*
 * Turns SIGINT and SIGTERM into the cancellation of a context, using a watcher thread that the
 * destructor joins before it restores the signal mask.
 */
#include "cli/signals.h"

#include <pthread.h>

#include <cerrno>
#include <ctime>

namespace ks::cli {
namespace {

constexpr long kPollNanos = 100'000'000;  // how often the watcher looks at its own stop

sigset_t Watched() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

}  // namespace

InterruptContext::InterruptContext() : context_(source_.get_token()) {
  sigset_t watched = Watched();
  // Must come before the watcher starts: threads inherit the mask, and sigtimedwait needs the
  // signals blocked.
  pthread_sigmask(SIG_BLOCK, &watched, &old_mask_);
  watcher_ = std::jthread([this, watched](std::stop_token stop) {
    const timespec poll{0, kPollNanos};
    while (!stop.stop_requested()) {
      // Gives up after 0.1 s with -1, so the loop can notice a stop.
      int sig = sigtimedwait(&watched, nullptr, &poll);
      if (sig > 0) {
        // Stored before the stop request, so code woken by the cancellation can already read the
        // signal.
        received_.store(sig);
        source_.request_stop();
        return;
      }
    }
  });
}

InterruptContext::~InterruptContext() {
  watcher_.request_stop();
  watcher_.join();
  pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
}

}  // namespace ks::cli
