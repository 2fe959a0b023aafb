/*
 * Threads share one Store here, to check its transactions under load and the order and limits of
 * its connection pool. A Lease holds a connection until it is destroyed, so the tests control the
 * pool by keeping leases in a vector and dropping one at a chosen moment. Futures carry results
 * and exceptions back to the test thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "store/store.h"
#include "support/temp_dir.h"

namespace ks::store {
namespace {

// Readers and writers at once: every write transaction takes the write lock at
// its start, so none fails half-way with SQLITE_BUSY.
TEST(StoreConcurrency, MixedReadsAndWritesNeverSurfaceBusy) {
  ks::testing::TempDir dir;
  auto store = Store::Open(dir / "app.db", nullptr);
  constexpr int kThreads = 16;
  constexpr int kRounds = 40;
  std::vector<std::future<void>> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.push_back(std::async(std::launch::async, [&, t] {
      for (int round = 0; round < kRounds; ++round) {
        // The sum of thread and round number rotates each thread through the three kinds of work,
        // so at the same round different threads do different things.
        if ((t + round) % 3 == 0) {
          // read-modify-write: the pattern that fails with a deferred transaction
          store->Write([&](Conn& conn) {
            int64_t count = conn.QueryInt("SELECT COUNT(*) FROM audit").value_or(0);
            conn.Run(
                "INSERT INTO audit (at, actor, action, target) VALUES (?, 'system', 'test', ?)",
                store->Now(), std::to_string(count));
          });
        } else if ((t + round) % 3 == 1) {
          store->SetSetting("counter." + std::to_string(t), std::to_string(round), "system");
        } else {
          store->Read([](Conn& conn) { conn.QueryInt("SELECT COUNT(*) FROM audit"); });
          store->Setting("counter.0", "");
        }
      }
    }));
  }
  // get() rethrows what the worker threw, so a busy error in a thread fails the test here.
  for (auto& worker : workers) EXPECT_NO_THROW(worker.get());
  int64_t writes = 0;
  for (int t = 0; t < kThreads; ++t) {
    // This repeats the workers' condition to count the audit rows expected: 214 of the 640 rounds.
    for (int round = 0; round < kRounds; ++round) writes += (t + round) % 3 == 0;
  }
  store->Read([&](Conn& conn) {
    EXPECT_EQ(conn.QueryInt("SELECT COUNT(*) FROM audit"), writes);
    // each writer saw every earlier commit: the counts it stored are all different
    EXPECT_EQ(conn.QueryInt("SELECT COUNT(DISTINCT target) FROM audit"), writes);
    // Each thread overwrites its own key, so its many writes leave a single row.
    EXPECT_EQ(conn.QueryInt("SELECT COUNT(*) FROM settings"), kThreads);
  });
}

TEST(StorePool, HandsOutAtMostFourConnections) {
  ks::testing::TempDir dir;
  auto store = Store::Open(dir / "app.db", nullptr);
  std::vector<Pool::Lease> held;
  for (int i = 0; i < kMaxOpenConns; ++i) held.push_back(store->DB().Acquire());

  std::atomic<bool> got_fifth{false};
  auto fifth = std::async(std::launch::async, [&] {
    Pool::Lease lease = store->DB().Acquire();
    got_fifth = true;
  });
  // The timeout shows that the fifth Acquire is still blocked while all the other leases are held.
  EXPECT_EQ(fifth.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  EXPECT_FALSE(got_fifth);
  held.pop_back();
  fifth.get();
  EXPECT_TRUE(got_fifth);
}

TEST(StorePool, WaitersAreServedInArrivalOrder) {
  ks::testing::TempDir dir;
  auto store = Store::Open(dir / "app.db", nullptr);
  Pool& pool = store->DB();
  std::vector<Pool::Lease> held;
  for (int i = 0; i < kMaxOpenConns; ++i) held.push_back(pool.Acquire());

  constexpr int kWaiters = 6;
  std::mutex order_mu;
  std::vector<int> order;
  std::vector<std::future<void>> waiters;
  for (int i = 0; i < kWaiters; ++i) {
    // The next waiter starts only after the pool counts this one as waiting. Without that pause
    // the threads could queue in any order and the expected sequence would mean nothing.
    waiters.push_back(std::async(std::launch::async, [&, i] {
      Pool::Lease lease = pool.Acquire();
      // The lock is declared after the lease and so is released first. The number is recorded
      // before the connection moves on, which makes the vector show the order of service.
      std::lock_guard lock(order_mu);
      order.push_back(i);
    }));
    while (pool.Waiting() < i + 1) std::this_thread::yield();
  }
  held.pop_back();  // one connection now passes from waiter to waiter
  for (auto& waiter : waiters) waiter.get();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(pool.Waiting(), 0);
}

TEST(StorePool, ConnectionWithOpenTransactionComesBackClean) {
  ks::testing::TempDir dir;
  auto store = Store::Open(dir / "app.db", nullptr);
  {
    Pool::Lease lease = store->DB().Acquire();
    // The lease ends with this transaction open. The pool must roll it back, or the next user
    // would inherit the write lock and the uncommitted group.
    lease->Exec("BEGIN IMMEDIATE");
    lease->Run("INSERT INTO groups (name, created_at) VALUES ('left open', 't')");
  }
  for (int i = 0; i < kMaxOpenConns; ++i) {
    store->Read([](Conn& conn) { EXPECT_TRUE(conn.AutoCommit()); });
  }
  store->Read([](Conn& conn) { EXPECT_EQ(conn.QueryInt("SELECT COUNT(*) FROM groups"), 0); });
}

}  // namespace
}  // namespace ks::store
