// Appends to the hash-chained activity record from 1 and 8 threads, beside a
// plain one-row write transaction as the peer; and the full chain check over
// a record of 1 M entries, beside a plain scan of the same rows. The check's
// peak memory shows as the counter "max_rss_mb".

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <memory>
#include <string>

#include "store/activity.h"
#include "store/store.h"
#include "support/temp_dir.h"

namespace ks::store {
namespace {

// Times writing and checking the hash-chained activity rows, each against plain SQL on the same
// database. The two write benchmarks share append.db; the two readers share chain.db, whose
// million rows are built once, on first use and before the timed loops. The folder and the stores
// are never destroyed, so the references handed out stay valid until the process ends.
Store& OpenIn(const char* name) {
  static ks::testing::TempDir* dir = new ks::testing::TempDir();
  return *Store::Open(*dir / name, nullptr).release();
}

Store& AppendStore() {
  static Store& store = OpenIn("append.db");
  return store;
}

void BM_AppendActivity(benchmark::State& state) {
  Store& store = AppendStore();
  for (auto _ : state) {
    ActivityEntry entry{.username = "ann",
                        .kind = "question",
                        .text = "total sales by region last month",
                        .detail = {{"status", "ok"}, {"row_count", 12}}};
    AppendActivity(store, entry);
  }
  state.SetItemsProcessed(state.iterations());
}
// Wall time is reported because a thread waiting for its turn to write uses almost no CPU, and CPU
// time would hide that wait.
BENCHMARK(BM_AppendActivity)->Threads(1)->Threads(8)->UseRealTime();

// The peer: one plain insert of the same row in a write transaction.
void BM_PlainInsert(benchmark::State& state) {
  Store& store = AppendStore();
  for (auto _ : state) {
    store.Write([&](Conn& conn) {
      // The hash is a constant, not computed from the row before, so the chain check belongs on
      // chain.db and not on this database.
      conn.Run(
          "INSERT INTO activity (at, username, kind, text, detail, hash) "
          "VALUES (?, 'ann', 'question', 'total sales by region last month', "
          "'{\"row_count\":12,\"status\":\"ok\"}', ?)",
          store.Now(), std::string(64, '0'));
    });
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainInsert)->Threads(1)->Threads(8)->UseRealTime();

constexpr int kChainEntries = 1'000'000;

Store& ChainStore() {
  static Store& store = []() -> Store& {
    Store& s = OpenIn("chain.db");
    s.Write([](Conn& conn) {
      Stmt insert = conn.Prepare(
          "INSERT INTO activity (at, username, kind, text, detail, hash) "
          "VALUES (?, 'ann', 'question', ?, '{\"status\":\"ok\"}', ?)");
      std::string previous;
      const absl::Time start = absl::FromUnixSeconds(1767225600);
      for (int i = 0; i < kChainEntries; ++i) {
        const absl::Time at = start + absl::Milliseconds(i);
        const std::string text = "question " + std::to_string(i);
        // The hash must cover exactly what the row stores, with 0 and empty strings for the
        // columns the INSERT leaves out. Row 0 starts from an empty previous hash; each later row
        // takes the one before it.
        previous = ActivityHash(previous, at, 0, "ann", "question", "", 0, "", text,
                                "{\"status\":\"ok\"}");
        insert.BindAll(FormatStoredTime(at), text, previous);
        insert.Run();
        insert.Reset();
      }
    });
    return s;
  }();
  return store;
}

double MaxRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux gives ru_maxrss in kilobytes, so 204800 becomes 200. It is the peak since the process
  // started, building the chain included.
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_CheckChain1M(benchmark::State& state) {
  Store& store = ChainStore();
  for (auto _ : state) {
    const ChainCheck check = CheckActivityChain(store, true);
    // The count is compared too, so a check that stopped early cannot pass as a fast one.
    if (!check.ok || check.checked != kChainEntries) state.SkipWithError("chain broken");
  }
  state.SetItemsProcessed(state.iterations() * kChainEntries);
  state.counters["max_rss_mb"] = MaxRssMb();
}
BENCHMARK(BM_CheckChain1M)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The peer: reading the same rows without hashing them.
void BM_ScanChain1M(benchmark::State& state) {
  Store& store = ChainStore();
  for (auto _ : state) {
    int64_t bytes = store.Read([](Conn& conn) {
      Stmt stmt = conn.Prepare(
          "SELECT id, at, user_id, username, kind, trace, question_id, source_name, text, "
          "detail, hash FROM activity ORDER BY id");
      // Columns count from 0, so the sum takes the lengths of at (1) and hash (10).
      int64_t total = 0;
      while (stmt.Step()) total += static_cast<int64_t>(stmt.Text(10).size() + stmt.Text(1).size());
      return total;
    });
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * kChainEntries);
}
BENCHMARK(BM_ScanChain1M)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
}  // namespace ks::store
