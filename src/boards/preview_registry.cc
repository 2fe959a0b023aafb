/*
 * Keeps one stop source per user under a lock, so that starting a preview asks the user's earlier
 * one to stop. The constructor registers, Within links the request's stop to the preview's, and
 * the destructor unregisters. A stop is only a request: the older computation may still be winding
 * down while the newer one runs.
 */
#include "boards/preview_registry.h"

#include <functional>

namespace ks::boards {

PreviewRegistry::Running::Running(PreviewRegistry& registry, int64_t user_id)
    : registry_(registry), user_id_(user_id), stop_(std::make_shared<std::stop_source>()) {
  std::lock_guard lock(registry_.mu_);
  auto it = registry_.running_.find(user_id);
  if (it != registry_.running_.end()) it->second.stop->request_stop();
  number_ = ++registry_.started_;
  registry_.running_[user_id] = {.number = number_, .stop = stop_};
}

PreviewRegistry::Running::~Running() {
  // Destroying the callback waits for one already running on another thread, so it is done before
  // the lock is taken.
  follow_.reset();
  std::lock_guard lock(registry_.mu_);
  stop_->request_stop();
  auto it = registry_.running_.find(user_id_);
  // The number tells whether the entry is still this preview's. If preview 2 replaced preview 1,
  // the end of 1 finds number 2 and leaves it registered.
  if (it != registry_.running_.end() && it->second.number == number_) {
    registry_.running_.erase(it);
  }
}

Context PreviewRegistry::Running::Within(const Context& ctx) {
  // The request's own end still stops the preview.
  std::shared_ptr<std::stop_source> stop = stop_;
  // If the request has already ended, the callback runs during construction and the returned
  // context starts out stopped. A second call replaces the link made by the first.
  follow_ = std::make_unique<std::stop_callback<std::function<void()>>>(
      ctx.stop_token(), std::function<void()>([stop] { stop->request_stop(); }));
  return ctx.WithStop(stop_->get_token());
}

}  // namespace ks::boards
