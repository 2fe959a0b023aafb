// Throughput and tail latency of the live guard on 1 KB and 10 KB analytical queries, against
// the lexer pass alone (the floor any check must pay), and the guard's cost as inputs grow
// long (to 1 MB) and deep (to 10,000 nested subqueries), which must stay linear.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include "benchmark/benchmark.h"
#include "live/guard/guard.h"
#include "live/guard/tokens.h"

namespace ks::live::guard {
namespace {

const Policy& SalesPolicy() {
  static const Policy kPolicy{
      "postgres",
      "shop",
      {{"sales", "orders"}, {"sales", "customers"}, {"sales", "order_items"}},
      {"sales"},
      {}};
  return kPolicy;
}

// A WITH chain of analytical steps, at least `bytes` long.
std::string QueryOfSize(size_t bytes) {
  std::string q =
      "WITH s0 AS (SELECT c.region, SUM(i.quantity * i.unit_price) AS total FROM sales.orders o "
      "JOIN sales.customers c ON c.customer_id = o.customer_id JOIN sales.order_items i ON "
      "i.order_id = o.order_id GROUP BY c.region)";
  int n = 1;
  while (q.size() + 260 < bytes) {
    q += ", s" + std::to_string(n) +
         " AS (SELECT c.segment, date_trunc('month', o.order_date) AS month, SUM(o.total) AS "
         "total, rank() OVER (PARTITION BY c.segment ORDER BY SUM(o.total) DESC) AS r FROM "
         "sales.orders o JOIN sales.customers c ON c.customer_id = o.customer_id WHERE o.total > " +
         std::to_string(n) + " GROUP BY c.segment, date_trunc('month', o.order_date))";
    ++n;
  }
  q += " SELECT * FROM s" + std::to_string(n - 1) + " ORDER BY total DESC LIMIT 10";
  return q;
}

std::string DeepQuery(int depth) {
  std::string q;
  for (int level = 0; level < depth; ++level) q += "SELECT * FROM (";
  q += "SELECT region FROM sales.orders";
  for (int level = 0; level < depth; ++level) q += ") s" + std::to_string(level);
  return q;
}

template <class Fn>
void RunTimed(benchmark::State& state, const std::string& query, Fn fn) {
  std::vector<double> micros;
  micros.reserve(1 << 16);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    fn(query);
    micros.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
  }
  std::sort(micros.begin(), micros.end());
  state.counters["p99_us"] = micros.empty() ? 0 : micros[micros.size() * 99 / 100];
  state.counters["checks_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * query.size()));
}

void CheckAccepted(const std::string& query) {
  CheckResult result = Check(query, SalesPolicy());
  if (!std::holds_alternative<Checked>(result)) std::abort();
  benchmark::DoNotOptimize(result);
}

void BM_Check(benchmark::State& state) {
  RunTimed(state, QueryOfSize(static_cast<size_t>(state.range(0))), CheckAccepted);
}
BENCHMARK(BM_Check)->Arg(1 << 10)->Arg(10 << 10);
BENCHMARK(BM_Check)->Arg(1 << 10)->Arg(10 << 10)->Threads(4)->UseRealTime();

void BM_TokensOnly(benchmark::State& state) {
  RunTimed(state, QueryOfSize(static_cast<size_t>(state.range(0))), [](const std::string& q) {
    TokensResult tokens = Tokens(q, "postgres");
    benchmark::DoNotOptimize(tokens);
  });
}
BENCHMARK(BM_TokensOnly)->Arg(1 << 10)->Arg(10 << 10);

void BM_CheckLong(benchmark::State& state) {
  RunTimed(state, QueryOfSize(static_cast<size_t>(state.range(0))), CheckAccepted);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CheckLong)->RangeMultiplier(4)->Range(16 << 10, 1 << 20)->Complexity(benchmark::oN);

void BM_CheckDeep(benchmark::State& state) {
  RunTimed(state, DeepQuery(static_cast<int>(state.range(0))), CheckAccepted);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CheckDeep)->RangeMultiplier(4)->Range(625, 10000)->Complexity(benchmark::oN);

}  // namespace
}  // namespace ks::live::guard
