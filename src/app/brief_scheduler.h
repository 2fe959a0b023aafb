// File: app/brief_scheduler.h
//
// The queue of refreshes of sources' briefs waiting for the brief scheduler's task: after a
// change that can alter a source's figures (a replaced file, a first test, a published
// dictionary or rule, an applied industry pack). Offering never blocks. A source has at most
// one refresh waiting: a second change while one waits is already covered by it, so no change
// is lost however many arrive. Only a queue holding `capacity` different sources refuses, with
// a warning; that refresh then waits for the schedule. The scheduler's task takes the requests
// with Wait (or Next).
// Thread-safe.
//
// Example:
//   app.briefs().Changed(ctx, source_id, "dictionary_published");
//   while (auto job = app.briefs().Wait(ctx, absl::Minutes(1))) Refresh(ctx, *job);
#pragma once

#include <absl/time/time.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/context.h"
#include "logging/slog/slog.h"

namespace ks::store {
class Store;
}

namespace ks::app {

class BriefScheduler {
 public:
  struct Request {
    int64_t source_id = 0;
    std::string reason;
  };

  static constexpr size_t kDefaultCapacity = 256;

  BriefScheduler(store::Store& store, slog::Logger log, size_t capacity = kDefaultCapacity);

  // Queues a refresh of the source's brief when the source exists, is switched on and is
  // "healthy"; returns whether a refresh is now waiting for it.
  bool Changed(const Context& ctx, int64_t source_id, std::string_view reason);

  // Queues a refresh without looking at the source (the caller has); returns whether a refresh
  // is now waiting for it. A replaced file's reason wins over the reason already waiting, since
  // it makes the refresh start its guesses afresh.
  bool Offer(int64_t source_id, std::string_view reason);

  // The oldest waiting request, or nullopt.
  std::optional<Request> Next();
  // The oldest waiting request, waiting up to `most` for one; nullopt when none came in time
  // or the context ended.
  std::optional<Request> Wait(const Context& ctx, absl::Duration most);
  size_t Pending() const;

 private:
  store::Store& store_;
  const slog::Logger log_;
  const size_t capacity_;
  mutable std::mutex mu_;
  std::condition_variable_any arrived_;
  std::deque<Request> queue_;  // guarded by mu_; at most one request per source
};

}  // namespace ks::app
