// File: app/brief_scheduler.h
//
// The queue of requests to refresh a source's brief after a change that can
// alter its figures (a published dictionary, an applied industry pack).
// Changed never blocks: a full queue drops the request with a warning and
// the brief waits for its schedule. The home page's brief writer takes the
// requests with Next.
// Thread-safe.
//
// Example:
//   app.briefs().Changed(ctx, source_id, "dictionary_published");
#pragma once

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

  static constexpr size_t kDefaultCapacity = 64;

  BriefScheduler(store::Store& store, slog::Logger log, size_t capacity = kDefaultCapacity);

  // Queues a refresh of the source's brief when the source exists, is switched
  // on and is "healthy"; returns whether it queued.
  bool Changed(const Context& ctx, int64_t source_id, std::string_view reason);

  // The oldest waiting request, or nullopt.
  std::optional<Request> Next();
  size_t Pending() const;

 private:
  store::Store& store_;
  const slog::Logger log_;
  const size_t capacity_;
  mutable std::mutex mu_;
  std::deque<Request> queue_;  // guarded by mu_
};

}  // namespace ks::app
