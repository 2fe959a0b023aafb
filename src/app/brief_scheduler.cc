/*
 * Keeps a first-in, first-out queue of brief refreshes between the tasks that report changes and
 * the task that carries them out. Changed filters by the source's state and hands over to Offer,
 * which merges, refuses or appends; Next and Wait take from the front. One mutex guards the queue,
 * and a request leaves it when taken, so a change arriving during a refresh queues a new one.
 */
#include "app/brief_scheduler.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "store/sources.h"
#include "store/store.h"

namespace ks::app {

BriefScheduler::BriefScheduler(store::Store& store, slog::Logger log, size_t capacity)
    : store_(store), log_(std::move(log)), capacity_(capacity) {}

bool BriefScheduler::Changed(const Context&, int64_t source_id, std::string_view reason) {
  try {
    // The lookup runs before Offer takes the lock, so a slow store does not hold up other users of
    // the queue. Errors other than NotFound reach the caller.
    const store::Source source = store::FindSource(store_, source_id, /*open_secrets=*/false);
    if (!source.enabled || source.status != "healthy") return false;
  } catch (const NotFound&) {
    return false;  // no such source
  }
  return Offer(source_id, reason);
}

bool BriefScheduler::Offer(int64_t source_id, std::string_view reason) {
  {
    std::lock_guard lock(mu_);
    auto waiting = std::find_if(queue_.begin(), queue_.end(),
                                [&](const Request& r) { return r.source_id == source_id; });
    // Looking for a duplicate comes before the capacity check, so a full queue still accepts a
    // source it already holds. With capacity 2 and sources 7 and 9 waiting, offering 7 returns
    // true and offering 11 returns false. The merged request keeps its place.
    if (waiting != queue_.end()) {
      if (reason == "file_replaced") waiting->reason = reason;
      return true;
    }
    if (queue_.size() >= capacity_) {
      log_.Warn("brief refresh queue is full; the refresh waits for the schedule",
                {slog::Int("source_id", source_id), slog::String("reason", std::string(reason))});
      return false;
    }
    queue_.push_back({source_id, std::string(reason)});
  }
  arrived_.notify_one();
  return true;
}

std::optional<BriefScheduler::Request> BriefScheduler::Next() {
  std::lock_guard lock(mu_);
  if (queue_.empty()) return std::nullopt;
  Request next = std::move(queue_.front());
  queue_.pop_front();
  return next;
}

std::optional<BriefScheduler::Request> BriefScheduler::Wait(const Context& ctx,
                                                            absl::Duration most) {
  std::unique_lock lock(mu_);
  std::stop_token stop = ctx.stop_token();
  arrived_.wait_for(lock, stop, absl::ToChronoNanoseconds(most), [&] { return !queue_.empty(); });
  // A stop wins over a waiting request, which then stays in the queue.
  if (queue_.empty() || stop.stop_requested()) return std::nullopt;
  Request next = std::move(queue_.front());
  queue_.pop_front();
  return next;
}

size_t BriefScheduler::Pending() const {
  std::lock_guard lock(mu_);
  return queue_.size();
}

}  // namespace ks::app
