// Throughput of the store's transactions and of the vault, single-threaded
// and with threads contending for the pool and the write lock.

#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>

#include "store/store.h"
#include "support/temp_dir.h"
#include "vault/vault.h"

namespace ks::store {
namespace {

// One store shared by every benchmark thread, opened on first use.
Store& SharedStore() {
  static ks::testing::TempDir* dir = new ks::testing::TempDir();
  static std::unique_ptr<Store> store = Store::Open(*dir / "app.db", nullptr);
  return *store;
}

void BM_WriteTransaction(benchmark::State& state) {
  Store& store = SharedStore();
  for (auto _ : state) {
    store.Write([&](Conn& conn) {
      conn.Run("INSERT INTO audit (at, actor, action) VALUES (?, 'system', 'bench')", store.Now());
    });
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteTransaction)->Threads(1)->Threads(4)->Threads(16)->UseRealTime();

void BM_Setting(benchmark::State& state) {
  Store& store = SharedStore();
  store.SetSetting("bench.key", "value", "system");
  for (auto _ : state) benchmark::DoNotOptimize(store.Setting("bench.key", ""));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Setting)->Threads(1)->Threads(4)->Threads(16)->UseRealTime();

void BM_SealOpen(benchmark::State& state) {
  const vault::Vault vault = vault::Vault::New(std::string(32, 'k'));
  const std::string secret(static_cast<size_t>(state.range(0)), 's');
  for (auto _ : state) {
    benchmark::DoNotOptimize(vault.OpenFor(vault.SealFor(secret, "ctx"), "ctx"));
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SealOpen)->Range(16, 1 << 16);

}  // namespace
}  // namespace ks::store
