// Closing the files engine while (or just after) many threads sample and
// query one files source: the close must end, stop what still runs and keep
// the loaded rows.
#include <absl/strings/str_cat.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "base/errors.h"
#include "files/engine/engine.h"
#include "plugins/files/source.h"
#include "support/finishes_within.h"
#include "support/temp_dir.h"

namespace ks::plugins::files {
namespace {

using ks::files::engine::Attach;
using ks::files::engine::Detach;
using ks::files::engine::Engine;
using ks::testing::FinishesWithin;

constexpr int kThreads = 8;
constexpr int kRows = 5000;
// Generous: a guard against a hang, not a timing.
constexpr absl::Duration kBound = absl::Seconds(60);
// Never ends on its own: only a time limit or the close stops it.
constexpr char kEndlessQuery[] =
    "SELECT COUNT(*) FROM ds_1_numbers a, ds_1_numbers b, ds_1_numbers c "
    "WHERE a.n + b.n + c.n = -1";

class ShutdownTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_ = Engine::Open(Folder());
    Attach(engine_);
    std::string csv = "n,label\n";
    for (int i = 1; i <= kRows; i++) absl::StrAppend(&csv, i, ",row ", i % 50, "\n");
    engine_->Load(ctx_, csv, "numbers.csv", "", {.actor = "ana"});
  }
  void TearDown() override {
    Detach(engine_);
    engine_->Close();
  }

  std::string Folder() const { return (dir_ / "files").string(); }

  // A source over the loaded file, tested so that it may run queries.
  std::unique_ptr<plugin::Source> TestedSource(std::map<std::string, std::string> settings) {
    plugin::Config config;
    config.settings = std::move(settings);
    config.settings["datasets"] = "1";
    plugin::TestReport report = FilesPlugin().Open(config)->Test(ctx_);
    EXPECT_TRUE(report.ok);
    config.snapshot = report.snapshot;
    return FilesPlugin().Open(config);
  }

  void CloseWithinBound() {
    FinishesWithin("closing the files engine", kBound, [&] { engine_->Close(); });
  }

  // The loaded rows as a fresh engine on the same folder reads them.
  int64_t RowsAfterReopening() {
    std::shared_ptr<Engine> reopened = Engine::Open(Folder());
    int64_t rows = reopened->St().Int(ctx_, "SELECT COUNT(*) FROM ds_1_numbers");
    reopened->Close();
    return rows;
  }

  ks::testing::TempDir dir_;
  Context ctx_;
  std::shared_ptr<Engine> engine_;
};

TEST_F(ShutdownTest, CloseEndsAfterConcurrentSamplesAndQueries) {
  auto source = TestedSource({{"max_rows", "5"}});
  auto limited = TestedSource({{"query_timeout_seconds", "1"}});
  std::atomic<int> unexpected = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; t++) {
    threads.emplace_back([&, t] {
      try {
        for (int round = 0; round < 3; round++) {
          if (source->Sample(ctx_, "ds_1_numbers", "label", 5).size() != 5) unexpected++;
          if (!source->Query(ctx_, "SELECT n FROM ds_1_numbers", {}).truncated) unexpected++;
        }
        if (t % 2 == 0) {
          limited->Query(ctx_, kEndlessQuery, {});
          ADD_FAILURE() << "an endless query ended by itself";
        }
      } catch (const plugin::QueryTimeoutError&) {
        // the endless query, stopped by its time limit
      } catch (const plugin::SourceBusyError&) {
        // refused while endless queries that ran past their limit still hold the slots: on a
        // loaded machine they can outlast the wait for one
      } catch (const ks::Timeout&) {
        // a sample past its own short limit while the endless queries still take the cores
      } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(unexpected, 0);
  CloseWithinBound();
  EXPECT_EQ(RowsAfterReopening(), kRows);
}

TEST_F(ShutdownTest, CloseStopsQueriesStillRunning) {
  auto source = TestedSource({});
  std::atomic<int> started = 0;
  std::atomic<int> stopped = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; t++) {
    threads.emplace_back([&, t] {
      try {
        source->Sample(ctx_, "ds_1_numbers", "label", 5);
        started++;
        if (t % 2 == 0) source->Query(ctx_, kEndlessQuery, {});
        for (;;) source->Sample(ctx_, "ds_1_numbers", "label", 5);
      } catch (const std::exception&) {
        stopped++;  // interrupted, or refused by the closed engine
      }
    });
  }
  while (started < kThreads) std::this_thread::yield();
  CloseWithinBound();
  FinishesWithin("the querying threads", kBound, [&] {
    for (std::thread& t : threads) t.join();
  });
  EXPECT_EQ(stopped, kThreads);
  EXPECT_EQ(RowsAfterReopening(), kRows);
}

}  // namespace
}  // namespace ks::plugins::files
