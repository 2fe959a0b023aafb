// File: boards/preview_registry.h
//
// The previews running now, at most one per person: starting a person's preview cancels the one
// they had running. The lock is held only to cancel, register and remove, never while a preview
// is worked out. Thread-safe.
//
// Example:
//   PreviewRegistry::Running running(registry, user.id);
//   Card card = engine.Compute(running.Within(ctx), ...);  // ends when a newer one starts
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stop_token>

#include "base/context.h"

namespace ks::boards {

class PreviewRegistry {
 public:
  // One preview for the length of its scope; the entry goes when it ends, unless a newer
  // preview of the same person replaced it.
  class Running {
   public:
    Running(PreviewRegistry& registry, int64_t user_id);
    ~Running();
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

    // `ctx` that also ends when this preview is cancelled.
    Context Within(const Context& ctx);

   private:
    PreviewRegistry& registry_;
    int64_t user_id_;
    int64_t number_;
    std::shared_ptr<std::stop_source> stop_;
    std::unique_ptr<std::stop_callback<std::function<void()>>> follow_;
  };

 private:
  struct Entry {
    int64_t number = 0;
    std::shared_ptr<std::stop_source> stop;
  };

  std::mutex mu_;
  int64_t started_ = 0;
  std::map<int64_t, Entry> running_;  // by user id
};

}  // namespace ks::boards
