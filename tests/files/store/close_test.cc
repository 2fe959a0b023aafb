// Shutdown of the files database while connections are or were in use: the
// close must end, interrupt what still runs, and keep what was committed.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "files/store/store.h"
#include "support/finishes_within.h"
#include "support/temp_dir.h"

namespace ks::files::store {
namespace {

using ks::testing::FinishesWithin;

// Generous: each bound guards against a hang, it does not time anything.
constexpr absl::Duration kBound = absl::Seconds(60);

// More rows than DuckDB hands over in one chunk, so that reading the first
// rows leaves the rest of the result unread.
constexpr char kCreateBig[] = "CREATE TABLE big AS SELECT range AS n FROM range(10000)";
constexpr char kSlowQuery[] = "SELECT COUNT(*) FROM big a, big b, big c WHERE a.n + b.n + c.n = -1";

class StoreCloseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store_ = Store::Open(Path());
    store_->Exec(ctx_, kCreateBig);
  }

  std::string Path() const { return (dir_ / "files" / "files.duckdb").string(); }

  void CloseWithinBound() {
    FinishesWithin("closing the store", kBound, [&] { store_->CheckpointAndClose(); });
  }

  ks::testing::TempDir dir_;
  Context ctx_;
  std::unique_ptr<Store> store_;
};

// Each way of reading fewer rows than the result holds, run on a connection
// that another one then checkpoints past.
TEST_F(StoreCloseTest, PartlyReadResultsHoldNothingOnceTheCallReturns) {
  struct Case {
    const char* name;
    void (*read)(Conn&);
  };
  const Case cases[] = {
      {"QueryOne", [](Conn& c) { c.QueryOne("SELECT n FROM big"); }},
      {"Int", [](Conn& c) { c.Int("SELECT n FROM big"); }},
      {"Query with a limit", [](Conn& c) { c.Query("SELECT n FROM big", {}, 3); }},
      {"Query truncated",
       [](Conn& c) {
         bool truncated = false;
         c.Query("SELECT n FROM big", {}, 3, &truncated);
       }},
      {"Exec with arguments", [](Conn& c) { c.Exec("SELECT n FROM big WHERE n >= ?", {0}); }},
  };
  for (const Case& c : cases) {
    Conn reader = store_->Connect();
    c.read(reader);
    Conn other = store_->Connect();
    FinishesWithin(std::string("CHECKPOINT after ") + c.name, kBound,
                   [&] { other.Exec("CHECKPOINT"); });
  }
}

// Several connections go back to the pool at once after partial reads (as
// concurrent samplers leave them); the close must still checkpoint and end.
TEST_F(StoreCloseTest, CloseEndsAfterPooledConnectionsReadPartly) {
  {
    std::vector<Conn> leased;
    for (int i = 0; i < 4; i++) leased.push_back(store_->Connect());
    for (Conn& conn : leased) conn.QueryOne("SELECT n FROM big");
  }
  CloseWithinBound();
  EXPECT_THROW(store_->Connect(), Closed);
}

TEST_F(StoreCloseTest, CloseInterruptsRunningQueriesAndRefusesNewOnes) {
  constexpr int kRunners = 4;
  std::atomic<int> started = 0;
  std::atomic<int> failed = 0;
  std::vector<std::thread> runners;
  for (int i = 0; i < kRunners; i++) {
    runners.emplace_back([&] {
      try {
        Conn conn = store_->Connect();
        started++;
        // Statements keep coming until the store refuses or interrupts one.
        for (;;) conn.Query(kSlowQuery);
      } catch (const std::exception&) {
        failed++;
      }
    });
  }
  while (started < kRunners) std::this_thread::yield();
  CloseWithinBound();
  for (std::thread& t : runners) t.join();
  EXPECT_EQ(failed, kRunners);
  EXPECT_THROW(store_->Connect(), Closed);
}

// A caller waiting for a connection while every one is leased gives up when
// the store closes, rather than waiting for a pool that never refills.
TEST_F(StoreCloseTest, WaitersForAConnectionGiveUpOnClose) {
  std::atomic<bool> refused = false;
  std::thread waiter;
  {
    std::vector<Conn> leased;
    for (int i = 0; i < 16; i++) leased.push_back(store_->Connect());
    waiter = std::thread([&] {
      try {
        store_->Connect();
      } catch (const Closed&) {
        refused = true;
      }
    });
    std::thread closer([&] { CloseWithinBound(); });
    FinishesWithin("the waiting caller", kBound, [&] { waiter.join(); });
    EXPECT_TRUE(refused);
    leased.clear();
    closer.join();
  }
}

TEST_F(StoreCloseTest, CommittedRowsSurviveTheClose) {
  store_->Exec(ctx_, "CREATE TABLE kept (v BIGINT)");
  store_->Exec(ctx_, "INSERT INTO kept VALUES (?)", {1});
  {
    Conn conn = store_->Connect();
    Transaction tx(conn);
    conn.Exec("INSERT INTO kept VALUES (?)", {2});
    tx.Commit();
  }
  {
    Conn conn = store_->Connect();
    Transaction tx(conn);
    conn.Exec("INSERT INTO kept VALUES (?)", {3});  // never committed
  }
  store_->QueryOne(ctx_, "SELECT v FROM kept");

  // A writer whose transaction is still open when the close begins cannot
  // commit any more; its rows are rolled back.
  std::atomic<bool> written = false;
  std::atomic<bool> commit_refused = false;
  std::thread writer([&] {
    Conn conn = store_->Connect();
    Transaction tx(conn);
    conn.Exec("INSERT INTO kept VALUES (?)", {100});
    written = true;
    try {
      for (;;) conn.Query("SELECT COUNT(*) FROM big");  // until interrupted or refused
    } catch (const std::exception&) {
    }
    try {
      tx.Commit();
    } catch (const Closed&) {
      commit_refused = true;
    }
  });
  while (!written) std::this_thread::yield();
  CloseWithinBound();
  writer.join();
  EXPECT_TRUE(commit_refused);

  store_ = Store::Open(Path());
  EXPECT_EQ(store_->Int(ctx_, "SELECT SUM(v) FROM kept"), 3);
  EXPECT_EQ(store_->Int(ctx_, "SELECT COUNT(*) FROM big"), 10000);
  CloseWithinBound();
}

}  // namespace
}  // namespace ks::files::store
