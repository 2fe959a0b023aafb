/*
 * Checks BriefScheduler as a queue that holds at most one waiting request per source. Offer adds a
 * source or merges into its waiting request, Next takes one without waiting, and Wait blocks until
 * an offer, a timeout or the stop of its context. Each test builds its own queue over a store in a
 * temporary folder.
 */
#include <gtest/gtest.h>

#include <set>
#include <stop_token>
#include <thread>
#include <utility>

#include "app/brief_scheduler.h"
#include "store/store.h"
#include "support/temp_dir.h"

namespace ks::app {
namespace {

class BriefQueueTest : public ::testing::Test {
 protected:
  BriefQueueTest() : store_(store::Store::Open(dir_.path() / "app.db", nullptr, {})) {}

  ks::testing::TempDir dir_;
  std::unique_ptr<store::Store> store_;
};

TEST_F(BriefQueueTest, ManyChangesOfAFewSourcesLoseNone) {
  BriefScheduler queue(*store_, slog::Logger{}, /*capacity=*/4);
  // The ids run 1, 2, 3, 1 and so on, so 300 offers need only three of the four places and none is
  // refused.
  for (int i = 0; i < 300; ++i) EXPECT_TRUE(queue.Offer(1 + i % 3, "dictionary_published"));
  EXPECT_EQ(queue.Pending(), 3u);
  std::set<int64_t> refreshed;
  while (std::optional<BriefScheduler::Request> next = queue.Next()) {
    refreshed.insert(next->source_id);
  }
  EXPECT_EQ(refreshed, (std::set<int64_t>{1, 2, 3}));
  // Once taken, a source's next change waits again.
  EXPECT_TRUE(queue.Offer(2, "industry_pack"));
  EXPECT_EQ(queue.Pending(), 1u);
}

TEST_F(BriefQueueTest, AReplacedFileWinsOverTheReasonWaiting) {
  BriefScheduler queue(*store_, slog::Logger{});
  queue.Offer(7, "industry_pack");
  // Offered between two other reasons, so neither keeping the first reason nor keeping the last
  // would pass.
  queue.Offer(7, "file_replaced");
  queue.Offer(7, "rule_published");
  std::optional<BriefScheduler::Request> next = queue.Next();
  ASSERT_TRUE(next);
  EXPECT_EQ(next->reason, "file_replaced");
  EXPECT_FALSE(queue.Next());
}

TEST_F(BriefQueueTest, AFullQueueRefusesAnotherSource) {
  BriefScheduler queue(*store_, slog::Logger{}, /*capacity=*/2);
  EXPECT_TRUE(queue.Offer(1, "first_test"));
  EXPECT_TRUE(queue.Offer(2, "first_test"));
  EXPECT_FALSE(queue.Offer(3, "first_test"));
  EXPECT_TRUE(queue.Offer(1, "manual"));  // already waiting: covered
  EXPECT_EQ(queue.Pending(), 2u);
}

TEST_F(BriefQueueTest, WaitWakesOnAnOfferAndEndsWithItsContext) {
  BriefScheduler queue(*store_, slog::Logger{});
  // Either order works: an offer made before Wait is found waiting, a later one wakes it. The long
  // timeout keeps a missed wake-up from passing as a result.
  std::thread offer([&] { queue.Offer(5, "first_test"); });
  std::optional<BriefScheduler::Request> next = queue.Wait(Context(), absl::Hours(1));
  offer.join();
  ASSERT_TRUE(next);
  EXPECT_EQ(next->source_id, 5);

  std::stop_source stop;
  std::thread cancel([&] { stop.request_stop(); });
  EXPECT_FALSE(queue.Wait(Context(stop.get_token()), absl::Hours(1)));
  cancel.join();
  // Nothing is offered or stopped here, so only the timeout ends the wait.
  EXPECT_FALSE(queue.Wait(Context(), absl::Milliseconds(1)));
}

}  // namespace
}  // namespace ks::app
