// File: store/pool.h
//
// A pool of at most `max_open` SQLite connections to one database file.
// Connections are opened on demand with the store's settings (WAL, busy
// timeout, foreign keys, synchronous NORMAL); a caller that finds every
// connection in use waits until one is handed back.
//
// Thread-safe. A `Lease` gives one caller exclusive use of a connection until
// it is destroyed; a connection handed back with a transaction still open is
// rolled back first, so the next caller always starts clean.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "store/sqlite.h"

namespace ks::store {

class Pool {
 public:
  // `uri` is a "file:" URI; no connection is opened until the first Acquire.
  Pool(std::string uri, int max_open);
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;
  ~Pool();

  class Lease {
   public:
    Lease(Lease&& other) noexcept;
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Lease& operator=(Lease&&) = delete;
    ~Lease();
    Conn& operator*() const { return *conn_; }
    Conn* operator->() const { return conn_.get(); }

   private:
    friend class Pool;
    Lease(Pool* pool, std::unique_ptr<Conn> conn) : pool_(pool), conn_(std::move(conn)) {}
    Pool* pool_;
    std::unique_ptr<Conn> conn_;
  };

  // Hands out a connection, opening one when fewer than `max_open` exist,
  // else waiting for one to come back; waiters are served in arrival order. Throws SqliteError when
  // opening fails, ks::Closed after Close.
  Lease Acquire();

  // Closes the idle connections and refuses further leases.
  // REQUIRES: no lease is outstanding.
  void Close();

  int max_open() const { return max_open_; }

  // A count that grows whenever a connection comes back after changing rows of one of
  // `tables` (committed or rolled back): two equal readings mean no change to them went
  // through this pool in between. Read it before the tables, so that a change committed
  // meanwhile shows in the next reading.
  uint64_t ChangesTo(std::initializer_list<std::string_view> tables) const;

  // How many callers are waiting in Acquire now.
  int Waiting() const {
    std::lock_guard lock(mu_);
    return static_cast<int>(waiters_.size());
  }

 private:
  void Release(std::unique_ptr<Conn> conn);
  // Wakes the first waiter when a connection can be had. REQUIRES: mu_ held.
  void WakeNext();
  std::unique_ptr<Conn> OpenConn();

  const std::string uri_;
  const int max_open_;
  mutable std::mutex mu_;
  std::deque<std::condition_variable*> waiters_;  // guarded by mu_; first come, first served
  std::vector<std::unique_ptr<Conn>> idle_;       // guarded by mu_
  int open_ = 0;                                  // guarded by mu_
  bool closed_ = false;                           // guarded by mu_
  // Per table, how many handed-back connections had changed its rows; guarded by mu_.
  std::map<std::string, uint64_t, std::less<>> changes_;
  uint64_t unknown_changes_ = 0;  // connections that could not name a table; guarded by mu_
};

// Applies the per-connection settings every pooled connection gets.
void ConfigureConnection(Conn& conn);

inline constexpr int kBusyTimeoutMillis = 5000;

}  // namespace ks::store
