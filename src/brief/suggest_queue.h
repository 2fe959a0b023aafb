// File: brief/suggest_queue.h
//
// The bounded queue of sources waiting for a suggestion run. Offering never waits; a full
// queue refuses. Thread-safe.
//
// Example:
//   if (!queue.Offer(source_id)) { /* full */ }
//   while (auto id = queue.Wait(ctx)) Run(*id);
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

#include "base/context.h"

namespace ks::brief {

class SuggestQueue {
 public:
  static constexpr size_t kCapacity = 256;

  // False when the queue holds kCapacity ids.
  bool Offer(int64_t source_id) {
    {
      std::lock_guard lock(mu_);
      if (ids_.size() >= kCapacity) return false;
      ids_.push_back(source_id);
    }
    arrived_.notify_one();
    return true;
  }

  // The oldest id, waiting for one; nullopt once the context has ended.
  std::optional<int64_t> Wait(const Context& ctx) {
    std::unique_lock lock(mu_);
    std::stop_token stop = ctx.stop_token();
    arrived_.wait(lock, stop, [&] { return !ids_.empty(); });
    if (ids_.empty()) return std::nullopt;
    const int64_t id = ids_.front();
    ids_.pop_front();
    return id;
  }

 private:
  std::mutex mu_;
  std::condition_variable_any arrived_;
  std::deque<int64_t> ids_;  // guarded by mu_
};

}  // namespace ks::brief
