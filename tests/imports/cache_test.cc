// The analysis cache: at most three analyses, one load per key, plans kept per decisions.
#include "imports/cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "base/clock.h"

namespace ks::imports {
namespace {

// Makes a new object on each call, so comparing pointers tells a cached analysis from a freshly
// loaded one.
std::shared_ptr<const Analysis> NewAnalysis() { return std::make_shared<Analysis>(); }

class CacheTest : public ::testing::Test {
 protected:
  // A plan maker that counts its calls.
  AnalysisCache::PlanFn Counting() {
    // Each call also returns a new plan, so a test can see reuse both by the pointer and by the
    // count.
    return [this](const Analysis&, const Decisions&) {
      ++plans_made_;
      return std::make_shared<Plan>();
    };
  }

  // The clock is declared before the cache because members are built in that order and the cache
  // takes the clock in its constructor.
  FakeClock clock_;
  AnalysisCache cache_{3, clock_};
  std::atomic<int> plans_made_{0};
};

// Each row is an id, an action, its parameters and who decided. The last part is what the tests
// vary to show that it does not affect the key.
Decisions Make(
    std::vector<
        std::tuple<std::string, std::string, std::map<std::string, std::string>, std::string>>
        rows) {
  Decisions out;
  for (auto& [id, action, params, by] : rows) out[id] = Decision(action, params, by);
  return out;
}

TEST_F(CacheTest, DecisionsKeyIgnoresWhoAndOrderButNeverJoinsTwoSets) {
  EXPECT_EQ(AnalysisCache::DecisionsKey({}), "");
  const Decisions a =
      Make({{"b", "fix", {{"y", "2"}, {"x", "1"}}, "you"}, {"a", "keep", {}, "auto"}});
  Decisions b =
      Make({{"a", "keep", {}, "remembered"}, {"b", "fix", {{"x", "1"}, {"y", "2"}}, "auto"}});
  // An earlier decision kept for undo is not part of the key either: it does not change what the
  // plan would be.
  b["a"].undone = std::make_unique<Decision>("drop", std::map<std::string, std::string>{}, "you");
  EXPECT_EQ(AnalysisCache::DecisionsKey(a), AnalysisCache::DecisionsKey(b));

  // Separators inside a value must not make two different sets look alike.
  const Decisions joined = Make({{"a", "x", {{"k", "1;b=y"}}, "you"}});
  const Decisions apart = Make({{"a", "x", {{"k", "1"}}, "you"}, {"b", "y", {}, "you"}});
  EXPECT_NE(AnalysisCache::DecisionsKey(joined), AnalysisCache::DecisionsKey(apart));
  // The same risk between an action and its parameters: an action spelled "x,k:1" against action
  // "x" with k set to 1.
  const Decisions comma = Make({{"a", "x,k:1", {}, "you"}});
  const Decisions param = Make({{"a", "x", {{"k", "1"}}, "you"}});
  EXPECT_NE(AnalysisCache::DecisionsKey(comma), AnalysisCache::DecisionsKey(param));
}

TEST_F(CacheTest, AFourthKeyEvictsTheLeastRecentlyUsedOther) {
  for (const char* key : {"s/1/", "s/2/", "s/3/"}) {
    cache_.Get(key, NewAnalysis);
    // Moves time on after each use, so no two keys share a last-used time and the one to evict is
    // certain.
    clock_.Advance(absl::Seconds(1));
  }
  cache_.Get("s/1/", NewAnalysis);  // now the most recent
  clock_.Advance(absl::Seconds(1));
  cache_.Get("s/4/", NewAnalysis);
  EXPECT_EQ(cache_.Size(), 3u);
  int loads = 0;
  auto counting = [&] {
    ++loads;
    return NewAnalysis();
  };
  cache_.Get("s/1/", counting);
  cache_.Get("s/3/", counting);
  cache_.Get("s/4/", counting);
  EXPECT_EQ(loads, 0);
  // Has to be asked for last: loading it puts another key out, which would spoil the three checks
  // above.
  cache_.Get("s/2/", counting);  // it was the one evicted
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(cache_.Size(), 3u);
}

TEST_F(CacheTest, OneLoadServesConcurrentCallersAndFailuresAreNotKept) {
  std::atomic<int> loads{0};
  auto slow = [&] {
    ++loads;
    // Keeps the first load running long enough for the second caller to arrive in the middle of
    // it. If that caller is late, it finds the finished analysis and the count is still 1.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return NewAnalysis();
  };
  std::shared_ptr<const Analysis> first, second;
  {
    // Both threads are joined at the closing brace, so `first` and `second` are complete when they
    // are compared.
    std::jthread a([&] { first = cache_.Get("k", slow); });
    std::jthread b([&] { second = cache_.Get("k", slow); });
  }
  EXPECT_EQ(loads.load(), 1);
  EXPECT_EQ(first, second);

  auto failing = []() -> std::shared_ptr<const Analysis> { throw std::runtime_error("gone"); };
  EXPECT_THROW(cache_.Get("bad", failing), std::runtime_error);
  // The same key loads normally after the failure, so neither the exception nor an empty entry was
  // left behind.
  EXPECT_NE(cache_.Get("bad", NewAnalysis), nullptr);
}

TEST_F(CacheTest, TheSameDecisionsInAnotherOrderReuseOnePlan) {
  std::shared_ptr<const Analysis> analysis = cache_.Get("k", NewAnalysis);
  // An empty set of decisions has an empty key, which must still count as a plan that is already
  // there.
  EXPECT_EQ(cache_.PlanFor("k", analysis, {}, Counting()),
            cache_.PlanFor("k", analysis, {}, Counting()));
  EXPECT_EQ(plans_made_, 1);

  Decisions one = Make({{"a", "keep", {}, "you"}, {"b", "drop", {}, "you"}});
  Decisions other = Make({{"b", "drop", {}, "auto"}, {"a", "keep", {}, "remembered"}});
  auto plan = cache_.PlanFor("k", analysis, one, Counting());
  EXPECT_EQ(cache_.PlanFor("k", analysis, other, Counting()), plan);
  EXPECT_EQ(plans_made_, 2);

  // A new analysis object (the old one was evicted meanwhile) never reuses a plan.
  EXPECT_NE(cache_.PlanFor("k", NewAnalysis(), one, Counting()), plan);
  EXPECT_EQ(plans_made_, 3);
}

TEST_F(CacheTest, AFailedPlanIsNotKeptAndTheEarlierOneIsMadeAgain) {
  std::shared_ptr<const Analysis> analysis = cache_.Get("k", NewAnalysis);
  const Decisions good = Make({{"a", "keep", {}, "you"}});
  auto plan = cache_.PlanFor("k", analysis, good, Counting());
  // Does not touch plans_made_, so the 2 below stands for the good plan made twice.
  auto failing = [](const Analysis&, const Decisions&) -> std::shared_ptr<const Plan> {
    throw DecisionError("rate", "type the rate as a number above zero, for example 83.20");
  };
  EXPECT_THROW(cache_.PlanFor("k", analysis, Make({{"a", "convert", {}, "you"}}), failing),
               DecisionError);
  // The earlier plan was let go before the failing one was made: the good decisions make a
  // new plan, which is then reused.
  auto again = cache_.PlanFor("k", analysis, good, Counting());
  EXPECT_NE(again, plan);
  EXPECT_EQ(plans_made_, 2);
  EXPECT_EQ(cache_.PlanFor("k", analysis, good, Counting()), again);
  EXPECT_EQ(plans_made_, 2);
}

TEST_F(CacheTest, ForgetTakesOneSessionAndSweepTheIdle) {
  cache_.Get("abc/1/", NewAnalysis);
  cache_.Get("abcd/1/", NewAnalysis);
  // The slash belongs to the prefix: without it, "abcd/1/" would match as well and another session
  // would lose its analysis.
  cache_.Forget("abc/");
  EXPECT_EQ(cache_.Size(), 1u);

  clock_.Advance(absl::Minutes(2));
  cache_.Get("fresh/1/", NewAnalysis);
  clock_.Advance(absl::Minutes(14));
  // "abcd" was last used 16 minutes ago, "fresh" 14.
  cache_.Sweep(absl::Minutes(15));
  EXPECT_EQ(cache_.Size(), 1u);
  int loads = 0;
  // The size alone does not tell which entry survived; a lookup without a load proves it was
  // "fresh".
  cache_.Get("fresh/1/", [&] {
    ++loads;
    return NewAnalysis();
  });
  EXPECT_EQ(loads, 0);
}

}  // namespace
}  // namespace ks::imports
