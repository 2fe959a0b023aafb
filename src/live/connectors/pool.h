// File: live/connectors/pool.h
//
// A small connection pool over a Driver. It opens connections on demand up to a limit, keeps
// a number idle, closes an idle one after a while and any one after its life time, runs a hook
// on each new connection before first use, and discards connections marked broken.
//
// Example:
//   Pool pool(std::move(driver), {.max_open = 3, .max_idle = 3});
//   {
//     Pool::Lease conn = pool.Take(ctx);   // waits while all connections are in use
//     conn->Exec(ctx, "SELECT 1");
//   }                                     // back to the pool (or discarded when broken)
#pragma once

#include <absl/time/time.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "base/clock.h"
#include "base/context.h"
#include "live/connectors/driver.h"

namespace ks::live::connectors {

struct PoolOptions {
  int max_open = 3;
  int max_idle = 3;
  absl::Duration idle_time = absl::Minutes(5);
  absl::Duration life_time = absl::Minutes(30);
  // Runs on every new connection before it is handed out; a failure discards it.
  std::function<void(DriverConnection&, const Context&)> on_connect;
  const Clock* clock = &SystemClock();
};

class Pool {
 public:
  Pool(std::unique_ptr<Driver> driver, PoolOptions options);
  ~Pool();
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  // One connection for one task, given back when the lease ends.
  class Lease {
   public:
    Lease(Lease&& other) noexcept;
    Lease& operator=(Lease&&) = delete;
    ~Lease();
    DriverConnection& operator*() const { return *conn_; }
    DriverConnection* operator->() const { return conn_.get(); }
    // Discard the connection instead of reusing it.
    void MarkBroken() { broken_ = true; }

   private:
    friend class Pool;
    Lease(Pool* pool, std::unique_ptr<DriverConnection> conn, absl::Time born);
    Pool* pool_;
    std::unique_ptr<DriverConnection> conn_;
    absl::Time born_;
    bool broken_ = false;
  };

  // A connection: an idle one when there is one still within its times, else a new one. Waits
  // while max_open are in use. Throws ks::Canceled/ks::Timeout when the context ends first,
  // ks::Closed after Close, and the driver's failure to connect.
  Lease Take(const Context& ctx);

  // Closes the idle connections; later Takes fail. Leases still out close when given back.
  void Close();

  int open_count() const;
  int idle_count() const;

 private:
  struct Idle {
    std::unique_ptr<DriverConnection> conn;
    absl::Time born;
    absl::Time idle_since;
  };
  void GiveBack(std::unique_ptr<DriverConnection> conn, absl::Time born, bool broken);
  bool Expired(const Idle& idle, absl::Time now) const;

  std::unique_ptr<Driver> driver_;
  const PoolOptions options_;
  mutable std::mutex mu_;
  std::condition_variable_any freed_;
  std::deque<Idle> idle_;  // guarded by mu_; most recently used at the back
  int open_ = 0;           // guarded by mu_; idle and leased
  bool closed_ = false;    // guarded by mu_
};

}  // namespace ks::live::connectors
