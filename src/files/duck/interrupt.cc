/*
 * Runs a watcher thread that sleeps until the context ends or the Interrupter is destroyed, and in
 * the first case interrupts the watched connections in rounds. The mutex guards the list and both
 * flags.
 */
#include "files/duck/interrupt.h"

#include <absl/time/time.h>

#include <algorithm>
#include <chrono>
#include <utility>

namespace ks::files::duck {
namespace {

// How often the connections are interrupted again once the context has ended.
constexpr std::chrono::milliseconds kInterruptRound{20};

}  // namespace

Interrupter::Interrupter(const Context& ctx) {
  if (ctx.deadline() == absl::InfiniteFuture() && !ctx.stop_token().stop_possible()) return;
  // The thread holds its own copy of the context, so the caller's may go away first.
  watcher_ = std::thread([this, ctx] { Run(ctx); });
}

Interrupter::~Interrupter() {
  {
    std::lock_guard lock(mu_);
    finished_ = true;
  }
  cv_.notify_all();
  if (watcher_.joinable()) watcher_.join();
}

void Interrupter::Run(const Context& ctx) {
  std::unique_lock lock(mu_);
  auto finished = [this] { return finished_; };
  const bool done =
      ctx.deadline() == absl::InfiniteFuture()
          ? cv_.wait(lock, ctx.stop_token(), finished)
          : cv_.wait_until(lock, ctx.stop_token(), absl::ToChronoTime(ctx.deadline()), finished);
  // True means destruction came first, so nothing is interrupted.
  if (done) return;
  fired_ = true;
  while (!finished_) {
    // The lock is held during the calls, so Forget cannot return, and its connection cannot be
    // closed, in mid-interrupt. The wait below releases it between rounds.
    for (duckdb_connection conn : watched_) duckdb_interrupt(conn);
    cv_.wait_for(lock, kInterruptRound, finished);
  }
}

Interrupter::Watched Interrupter::Watch(duckdb_connection conn) {
  std::lock_guard lock(mu_);
  watched_.push_back(conn);
  if (fired_) duckdb_interrupt(conn);
  return Watched(this, conn);
}

bool Interrupter::Fired() {
  std::lock_guard lock(mu_);
  return fired_;
}

void Interrupter::Forget(duckdb_connection conn) {
  std::lock_guard lock(mu_);
  // Removes one entry only, so a connection watched twice stays watched.
  if (auto it = std::find(watched_.begin(), watched_.end(), conn); it != watched_.end()) {
    watched_.erase(it);
  }
}

Interrupter::Watched::Watched(Watched&& other) noexcept
    : owner_(std::exchange(other.owner_, nullptr)), conn_(other.conn_) {}

Interrupter::Watched::~Watched() {
  if (owner_ != nullptr) owner_->Forget(conn_);
}

}  // namespace ks::files::duck
