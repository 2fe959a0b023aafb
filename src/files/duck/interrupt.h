// File: files/duck/interrupt.h
//
// `Interrupter` stops the statements of a few DuckDB connections once a context ends (its
// stop is requested or its deadline passes), so that a read whose request is over stops
// working instead of holding a core and its memory. From then on every watched connection is
// interrupted, and again every few milliseconds until the Interrupter is destroyed, so that a
// statement begun just after an interrupt is stopped too; a connection watched later is
// interrupted at once. Under a context that can never end it starts no thread.
//
// Thread-safe: connections may be watched and let go from any thread.
//
// Example:
//   duck::Interrupter interrupter(ctx);
//   duck::Connection conn(db);
//   duck::Interrupter::Watched watched = interrupter.Watch(conn.get());
//   // statements on conn now fail with DuckDB's "Interrupted!" once ctx ends
#pragma once

#include <duckdb.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "base/context.h"

namespace ks::files::duck {

class Interrupter {
 public:
  explicit Interrupter(const Context& ctx);
  ~Interrupter();
  Interrupter(const Interrupter&) = delete;
  Interrupter& operator=(const Interrupter&) = delete;

  // A connection being watched; let go when this is destroyed.
  class Watched {
   public:
    Watched(Watched&& other) noexcept;
    Watched& operator=(Watched&&) = delete;
    ~Watched();

   private:
    friend class Interrupter;
    Watched(Interrupter* owner, duckdb_connection conn) : owner_(owner), conn_(conn) {}
    Interrupter* owner_;
    duckdb_connection conn_;
  };

  // Watches `conn` until the result is destroyed.
  // REQUIRES: `conn` stays open until then, and the result is destroyed before this.
  [[nodiscard]] Watched Watch(duckdb_connection conn);

  // Whether the context has ended and the watched connections were interrupted.
  bool Fired();

 private:
  void Run(const Context& ctx);
  void Forget(duckdb_connection conn);

  std::mutex mu_;
  std::condition_variable_any cv_;
  std::vector<duckdb_connection> watched_;  // guarded by mu_
  bool fired_ = false;                      // guarded by mu_
  bool finished_ = false;                   // guarded by mu_
  std::thread watcher_;
};

}  // namespace ks::files::duck
