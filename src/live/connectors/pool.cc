/*
 * Lends connections to tasks and takes them back when a lease is destroyed. Take reuses the most
 * recently returned idle connection or reserves a place in open_ and connects; GiveBack parks the
 * connection or drops it. They and Close share idle_, open_ and closed_ under mu_, and freed_
 * wakes tasks waiting for a place. Connecting and closing run outside mu_, so a slow server does
 * not block the other tasks.
 */
#include "live/connectors/pool.h"

#include <utility>
#include <vector>

#include "base/errors.h"
#include "live/connectors/wait.h"

namespace ks::live::connectors {

Pool::Pool(std::unique_ptr<Driver> driver, PoolOptions options)
    : driver_(std::move(driver)), options_(std::move(options)) {}

// A lease keeps a plain pointer to the pool and calls GiveBack when it ends, so every lease must
// end before the pool does.
Pool::~Pool() { Close(); }

Pool::Lease::Lease(Pool* pool, std::unique_ptr<DriverConnection> conn, absl::Time born)
    : pool_(pool), conn_(std::move(conn)), born_(born) {}

Pool::Lease::Lease(Lease&& other) noexcept
    : pool_(std::exchange(other.pool_, nullptr)),
      conn_(std::move(other.conn_)),
      born_(other.born_),
      broken_(other.broken_) {}

Pool::Lease::~Lease() {
  if (pool_ != nullptr) pool_->GiveBack(std::move(conn_), born_, broken_);
}

bool Pool::Expired(const Idle& idle, absl::Time now) const {
  return now - idle.idle_since >= options_.idle_time || now - idle.born >= options_.life_time ||
         idle.conn->Broken();
}

Pool::Lease Pool::Take(const Context& ctx) {
  std::vector<std::unique_ptr<DriverConnection>> stale;  // closed outside the lock
  {
    std::unique_lock<std::mutex> lock(mu_);
    for (;;) {
      if (closed_) throw Closed("the connection pool is closed");
      const absl::Time now = options_.clock->Now();
      // With max_open 3, one lease out and two expired idle connections, both are popped, open_
      // falls from 3 to 1, and Take goes on to connect.
      while (!idle_.empty()) {
        Idle idle = std::move(idle_.back());
        idle_.pop_back();
        if (!Expired(idle, now)) {
          lock.unlock();
          stale.clear();
          return Lease(this, std::move(idle.conn), idle.born);
        }
        stale.push_back(std::move(idle.conn));
        --open_;
      }
      if (open_ < options_.max_open) break;
      const WaitEnd end = WaitFor(freed_, lock, ctx, absl::InfiniteDuration(), [&] {
        return closed_ || open_ < options_.max_open || !idle_.empty();
      });
      if (end != WaitEnd::kReady) ctx.Check();
    }
    ++open_;  // the place is ours while we connect
  }
  stale.clear();
  try {
    std::unique_ptr<DriverConnection> conn = driver_->Connect(ctx);
    if (options_.on_connect) options_.on_connect(*conn, ctx);
    return Lease(this, std::move(conn), options_.clock->Now());
  } catch (...) {  // the place is given back, then the failure goes on
    std::lock_guard<std::mutex> lock(mu_);
    --open_;
    freed_.notify_one();
    throw;
  }
}

void Pool::GiveBack(std::unique_ptr<DriverConnection> conn, absl::Time born, bool broken) {
  // Declared outside the locked block, so the connection is closed after mu_ is released.
  std::unique_ptr<DriverConnection> discard;
  {
    std::lock_guard<std::mutex> lock(mu_);
    const absl::Time now = options_.clock->Now();
    if (closed_ || broken || conn->Broken() || now - born >= options_.life_time ||
        static_cast<int>(idle_.size()) >= options_.max_idle) {
      discard = std::move(conn);
      --open_;
    } else {
      idle_.push_back({std::move(conn), born, now});
    }
    // One waiter is enough: a return yields either one idle connection or one free place.
    freed_.notify_one();
  }
}

void Pool::Close() {
  std::deque<Idle> idle;
  {
    std::lock_guard<std::mutex> lock(mu_);
    closed_ = true;
    // Leased connections stay counted in open_ until GiveBack, seeing closed_, drops them.
    idle.swap(idle_);
    open_ -= static_cast<int>(idle.size());
    freed_.notify_all();
  }
}

int Pool::open_count() const {
  std::lock_guard<std::mutex> lock(mu_);
  return open_;
}

int Pool::idle_count() const {
  std::lock_guard<std::mutex> lock(mu_);
  return static_cast<int>(idle_.size());
}

}  // namespace ks::live::connectors
