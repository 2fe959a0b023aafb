// File: manager/store_write.h
//
// The account store's one way to write: a transaction that takes the write lock when it begins,
// so that concurrent writers queue on the database's busy wait instead of failing at commit.
#pragma once

#include <type_traits>

#include "store/pool.h"

namespace ks::manager {

// Runs fn(Conn&) inside BEGIN IMMEDIATE ... COMMIT on a pooled connection and returns what fn
// returns; a throw rolls back (the lease hands the connection back, which rolls back).
template <class Fn>
auto WriteImmediate(store::Pool& pool, Fn&& fn) {
  store::Pool::Lease conn = pool.Acquire();
  conn->Exec("BEGIN IMMEDIATE");
  if constexpr (std::is_void_v<decltype(fn(*conn))>) {
    fn(*conn);
    conn->Exec("COMMIT");
  } else {
    auto result = fn(*conn);
    conn->Exec("COMMIT");
    return result;
  }
}

}  // namespace ks::manager
