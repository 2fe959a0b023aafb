#include "files/ask/slots.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "support/eventually.h"

namespace ks::files::ask {
namespace {

using ::ks::testing::Eventually;
using ::ks::testing::kEventually;

// How long a query that must not start is given to show that it does not.
constexpr auto kStaysWaiting = std::chrono::milliseconds(200);

// Query functions that block until opened, counting how many have started.
class Blocker {
 public:
  std::function<int(const Context&)> Query(int value) {
    return [this, value](const Context&) {
      std::unique_lock lock(mu_);
      started_++;
      cv_.notify_all();
      cv_.wait(lock, [&] { return open_ > 0 || all_open_; });
      if (!all_open_) open_--;
      return value;
    };
  }
  void OpenAll() {
    std::lock_guard lock(mu_);
    all_open_ = true;
    cv_.notify_all();
  }
  void Release(int n = 1) {
    std::lock_guard lock(mu_);
    open_ += n;
    cv_.notify_all();
  }
  // Query threads start when the scheduler lets them: on a crowded machine
  // that may be long after Run handed its slot over.
  bool WaitStarted(int n,
                   std::chrono::milliseconds within = absl::ToChronoMilliseconds(kEventually)) {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, within, [&] { return started_ >= n; });
  }
  int started() {
    std::lock_guard lock(mu_);
    return started_;
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  int started_ = 0;
  int open_ = 0;
  bool all_open_ = false;
};

Context User(const std::string& id) { return Context().WithUser(id); }

// Waits until the slots give every slot back (late tasks finish on their own threads).
void AwaitIdle(QuerySlots& slots) {
  EXPECT_TRUE(Eventually([&] {
    QuerySlots::Counts c = slots.Snapshot();
    return c.in_time == 0 && c.late == 0 && c.held.empty();
  })) << "slots still held";
}

// Ends a test's queries however the test ends, a failed ASSERT included: opens
// every blocked query and waits until the slots have every slot back, so that
// no future or query thread outlives the objects it uses. Declare it after
// the futures it must release.
class EndQueries {
 public:
  EndQueries(QuerySlots& slots, Blocker& blocker) : slots_(slots), blocker_(blocker) {}
  ~EndQueries() {
    blocker_.OpenAll();
    AwaitIdle(slots_);
  }

 private:
  QuerySlots& slots_;
  Blocker& blocker_;
};

std::future<int> Start(QuerySlots& slots, const Context& ctx,
                       std::function<int(const Context&)> query) {
  return std::async(std::launch::async,
                    [&slots, ctx, query] { return slots.Run<int>(ctx, query); });
}

TEST(QuerySlots, FourthQueryOfOnePersonWaits) {
  QuerySlots slots;
  Blocker blocker;
  std::vector<std::future<int>> running;
  EndQueries end_queries(slots, blocker);
  for (int i = 0; i < 4; i++) running.push_back(Start(slots, User("42"), blocker.Query(i)));
  ASSERT_TRUE(blocker.WaitStarted(3));
  EXPECT_FALSE(blocker.WaitStarted(4, kStaysWaiting));
  EXPECT_EQ(slots.Snapshot().held["42"], 3);
  blocker.Release();
  EXPECT_TRUE(blocker.WaitStarted(4));
  blocker.Release(3);
  for (auto& f : running) f.get();
}

TEST(QuerySlots, SeventhWaitsWhileSixAreInTime) {
  QuerySlots slots;
  Blocker blocker;
  std::vector<std::future<int>> running;
  EndQueries end_queries(slots, blocker);
  for (int i = 0; i < 7; i++)
    running.push_back(Start(slots, User(std::to_string(i)), blocker.Query(i)));
  ASSERT_TRUE(blocker.WaitStarted(6));
  EXPECT_FALSE(blocker.WaitStarted(7, kStaysWaiting));
  blocker.Release(7);
  for (auto& f : running) f.get();
}

TEST(QuerySlots, DeadlineGivesTimeoutAndTheSlotStaysLateUntilTheQueryEnds) {
  QuerySlots slots;
  Blocker blocker;
  EndQueries end_queries(slots, blocker);
  Context ctx = User("7").WithTimeout(absl::Seconds(1));
  EXPECT_THROW(slots.Run<int>(ctx, blocker.Query(1)), Timeout);
  QuerySlots::Counts counts = slots.Snapshot();
  EXPECT_EQ(counts.in_time, 0);
  EXPECT_EQ(counts.late, 1);
  EXPECT_EQ(counts.held["7"], 1);
  EXPECT_EQ(counts.late_by_person["7"], 1);
  blocker.Release();
}

TEST(QuerySlots, ThreeLateQueriesRefuseAtOnce) {
  QuerySlots slots;
  Blocker blocker;
  EndQueries end_queries(slots, blocker);
  for (int i = 0; i < 3; i++) {
    EXPECT_THROW(slots.Run<int>(User("9").WithTimeout(absl::Milliseconds(20)), blocker.Query(i)),
                 Timeout);
  }
  try {
    slots.Run<int>(User("9"), blocker.Query(3));
    FAIL() << "ran";
  } catch (const StillFinishingError& e) {
    EXPECT_STREQ(e.what(),
                 "earlier queries that ran past their time limit are still finishing; try again in "
                 "a minute");
  }
  // The three late queries run on; the refused one never starts.
  ASSERT_TRUE(blocker.WaitStarted(3));
  EXPECT_FALSE(blocker.WaitStarted(4, kStaysWaiting));
  // Another person is not held back by them.
  Blocker other;
  other.Release();
  EXPECT_EQ(slots.Run<int>(User("10"), other.Query(5)), 5);
  blocker.Release();  // one late query finishes: the refusal stops
  ASSERT_TRUE(Eventually([&] { return slots.Snapshot().late == 2; }));
  other.Release();
  EXPECT_EQ(slots.Run<int>(User("9"), other.Query(6)), 6);
  blocker.Release(2);
}

TEST(QuerySlots, WaiterWhoseContextEndsGetsStillFinishing) {
  QuerySlots slots;
  Blocker blocker;
  std::vector<std::future<int>> running;
  EndQueries end_queries(slots, blocker);
  for (int i = 0; i < 3; i++) running.push_back(Start(slots, User("1"), blocker.Query(i)));
  ASSERT_TRUE(blocker.WaitStarted(3));
  EXPECT_THROW(slots.Run<int>(User("1").WithTimeout(absl::Milliseconds(50)), blocker.Query(9)),
               StillFinishingError);
  blocker.Release(3);
  for (auto& f : running) f.get();
}

TEST(QuerySlots, OutcomesPassThrough) {
  QuerySlots slots;
  EXPECT_EQ(slots.Run<std::string>(Context(), [](const Context&) { return std::string("v"); }),
            "v");
  EXPECT_THROW(slots.Run<int>(Context(), [](const Context&) -> int { throw NotFound("gone"); }),
               NotFound);
  // The query thread gives its slot back just after handing over the outcome.
  AwaitIdle(slots);
}

TEST(QuerySlots, BackgroundJobsShareLimits) {
  EXPECT_EQ(PersonOf(Context()), "bg:");
  EXPECT_EQ(PersonOf(Context().WithJob("brief")), "bg:brief");
  EXPECT_EQ(PersonOf(Context().WithJob("brief").WithUser("3")), "3");

  QuerySlots slots;
  Blocker blocker;
  std::vector<std::future<int>> running;
  EndQueries end_queries(slots, blocker);
  for (int i = 0; i < 7; i++)
    running.push_back(Start(slots, Context().WithJob("job" + std::to_string(i)), blocker.Query(i)));
  ASSERT_TRUE(blocker.WaitStarted(6));
  EXPECT_FALSE(blocker.WaitStarted(7, kStaysWaiting));
  EXPECT_EQ(slots.Snapshot().background_held, 6);
  blocker.Release(7);
  for (auto& f : running) f.get();
}

}  // namespace
}  // namespace ks::files::ask
