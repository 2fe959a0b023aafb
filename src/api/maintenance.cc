/*
 * Counts heavy requests in and out under one mutex and lets drains sleep on a condition variable
 * until none is left. Each Enter that returns true needs exactly one Leave: a missing one keeps
 * the count above zero, so later drains run to their limit.
 */
#include "api/maintenance.h"

#include <stop_token>

#include "base/time.h"

namespace ks::api {

nlohmann::ordered_json Notice::ToJson() const {
  nlohmann::ordered_json out = {{"kind", kind}, {"at", FormatRFC3339Nano(at)}};
  if (!version.empty()) out["version"] = version;
  out["draining"] = draining;
  return out;
}

bool Maintenance::Enter() {
  std::lock_guard lock(mu_);
  if (draining_) return false;
  ++inflight_;
  return true;
}

void Maintenance::Leave() {
  std::lock_guard lock(mu_);
  if (--inflight_ == 0) idle_.notify_all();
}

int64_t Maintenance::InFlight() {
  std::lock_guard lock(mu_);
  return inflight_;
}

int64_t Maintenance::Drain(const Context& context, bool on, absl::Duration wait) {
  std::unique_lock lock(mu_);
  draining_ = on;
  if (notice_) notice_->draining = on;
  if (!on || inflight_ == 0) return inflight_;
  auto limit = std::chrono::steady_clock::now() + absl::ToChronoNanoseconds(wait);
  std::stop_token stop = context.stop_token();
  // Waiting releases mu_, which lets Leave take it; the predicate is checked again after each
  // wake-up.
  idle_.wait_until(lock, stop, limit, [this] { return inflight_ == 0; });
  return inflight_;
}

void Maintenance::SetNotice(std::optional<Notice> notice) {
  std::lock_guard lock(mu_);
  // A notice that already says draining keeps that mark even when draining_ is false.
  if (notice) notice->draining = notice->draining || draining_;
  notice_ = std::move(notice);
}

std::optional<Notice> Maintenance::CurrentNotice() {
  std::lock_guard lock(mu_);
  return notice_;
}

}  // namespace ks::api
