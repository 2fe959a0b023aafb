#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

#include "answer/assembly/vocab_source.h"
#include "orders_app.h"
#include "store/sources.h"

namespace ks::answer {
namespace {

// A live database as the assembly sees it: the last test's samples and keys, and sample
// queries answered from a table of values.
class FakeLive : public plugin::Source, public LiveCatalog {
 public:
  void Close() override {}
  plugin::Dialect GetDialect() const override { return {.engine = "postgres"}; }
  plugin::Health GetHealth(const Context&) const override { return {}; }
  plugin::Catalog Introspect(const Context&) const override { return {}; }
  plugin::Result Query(const Context&, const std::string&,
                       const plugin::QueryOptions&) const override {
    throw Internal("no queries here");
  }
  std::vector<std::string> Sample(const Context& ctx, const std::string& table,
                                  const std::string& column, int n) const override {
    ++entered;
    if (gate != nullptr) gate->wait();
    std::lock_guard lock(mu_);
    asked.push_back(table + "." + column);
    deadlines.push_back(ctx.deadline());
    EXPECT_EQ(n, 51);
    if (column == "wide") return std::vector<std::string>(51, "x");
    return {"a", "b"};
  }
  plugin::TestReport Test(const Context&) const override { return {}; }

  std::unordered_map<std::string, std::vector<std::string>> CachedSamples() const override {
    return {{"public.orders.status", {"open", "closed"}}};
  }
  std::vector<KeyedTable> ModelCatalog() const override {
    return {{"public.orders", {"order_id"}}, {"public.lines", {"order_id", "line_no"}}};
  }

  std::shared_future<void>* gate = nullptr;  // sample queries wait for it when set
  mutable std::atomic<int> entered{0};
  mutable std::mutex mu_;
  mutable std::vector<std::string> asked;
  mutable std::vector<absl::Time> deadlines;
};

plugin::Column Text(std::string name, int64_t distinct) {
  return {.name = std::move(name), .kind = "text", .distinct_estimate = distinct};
}

// A live source whose last test found three tables: orders (text columns with and without
// estimates, one personal), the view lines and a table of 45 unsampled text columns.
store::Source AddWarehouse(testing::OrdersApp& env) {
  store::Source stored = store::CreateSource(
      env.app().store(), {.name = "Warehouse", .plugin = "postgres", .enabled = true});
  plugin::Snapshot snapshot;
  snapshot.tested_at = absl::FromUnixSeconds(1700000000);
  plugin::Table orders{.schema = "public", .name = "orders"};
  orders.columns = {Text("status", -1), Text("city", -1),  Text("segment", 10),
                    Text("wide", -1),   Text("email", -1), {.name = "n", .kind = "number"}};
  orders.columns[4].personal = true;
  plugin::Table lines{.schema = "public", .name = "lines", .kind = "view"};
  lines.columns = {Text("colour", 10), Text("size", 80)};
  plugin::Table many{.schema = "public", .name = "many"};
  for (int i = 0; i < 45; ++i) many.columns.push_back(Text("c" + std::to_string(i), -1));
  snapshot.catalog.tables = {orders, lines, many};
  store::SaveSnapshot(env.app().store(), {.source_id = stored.id,
                                          .snapshot = plugin::ToJson(snapshot).dump(),
                                          .tested_at = snapshot.tested_at});

  return stored;
}

TEST(LiveSamples, OnlySmallUnsampledTextColumnsAreQueriedUnderTheirOwnLimit) {
  testing::OrdersApp env;
  store::Source stored = AddWarehouse(env);
  auto live = std::make_shared<FakeLive>();
  VocabSource vocabs(env.services());
  Vocab vocab = vocabs.Vocab(Context(), {live, stored});
  EXPECT_EQ(vocab.kind, "live");
  // status came with the test; segment is a table column with an estimate; size has too many
  // values; email is personal; n is no text. Then the 40-query budget runs out in "many".
  ASSERT_EQ(live->asked.size(), 40u);
  EXPECT_EQ(live->asked[0], "public.orders.city");
  EXPECT_EQ(live->asked[1], "public.orders.wide");
  EXPECT_EQ(live->asked[2], "public.lines.colour");
  EXPECT_EQ(live->asked.back(), "public.many.c36");
  for (absl::Time deadline : live->deadlines) {
    EXPECT_LE(deadline, absl::Now() + kSampleTimeout);
  }

  const VTable* table = vocab.Table("public.orders");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->Column("status")->samples, (std::vector<std::string>{"open", "closed"}));
  EXPECT_EQ(table->Column("city")->samples, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(table->Column("wide")->samples.empty());  // 51 values: too many
  EXPECT_EQ(table->grain, "one row per order_id");
  const VTable* view = vocab.Table("public.lines");
  EXPECT_EQ(view->grain, "one row per order_id, line_no");
  EXPECT_EQ(view->repeats, std::vector<std::string>{"order_id"});

  // The same test again: nothing is asked.
  vocabs.Vocab(Context(), {live, stored});
  EXPECT_EQ(live->asked.size(), 40u);
}

TEST(LiveSamples, ConcurrentAssembliesShareOneSamplingRun) {
  testing::OrdersApp env;
  store::Source stored = AddWarehouse(env);
  auto live = std::make_shared<FakeLive>();
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  live->gate = &gate;
  VocabSource vocabs(env.services());
  std::vector<size_t> city_samples(4);
  {
    std::vector<std::jthread> tasks;
    for (size_t i = 0; i < city_samples.size(); ++i) {
      tasks.emplace_back([&, i] {
        Vocab vocab = vocabs.Vocab(Context(), {live, stored});
        city_samples[i] = vocab.Table("public.orders")->Column("city")->samples.size();
      });
    }
    // A task that cannot wait as long as the run takes gives up with its deadline.
    while (live->entered.load() == 0) absl::SleepFor(absl::Milliseconds(1));
    EXPECT_THROW(vocabs.Vocab(Context().WithTimeout(absl::Milliseconds(50)), {live, stored}),
                 Timeout);
    release.set_value();
  }
  EXPECT_EQ(live->asked.size(), 40u);
  for (size_t n : city_samples) EXPECT_EQ(n, 2u);
}

}  // namespace
}  // namespace ks::answer
