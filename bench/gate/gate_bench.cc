// Throughput and tail latency of the read-only gate on 1 KB and 10 KB
// analytical queries: the whole gate against its text stage alone, and the
// lexer on its own.
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include "files/ask/gate.h"
#include "files/ask/gate_internal.h"
#include "files/ask/lexer.h"

namespace ks::files::ask {
namespace {

const std::vector<std::string> kAllowed = {"ds_1_sales", "ds_2_customers"};

// A WITH chain of analytical expressions, at least `bytes` long.
std::string QueryOfSize(size_t bytes) {
  std::string q = "WITH s0 AS (SELECT region, SUM(amount) AS total FROM ds_1_sales GROUP BY region)";
  int n = 1;
  while (q.size() + 120 < bytes) {
    q += ", s" + std::to_string(n) + " AS (SELECT c.segment, s.region, SUM(s.amount) AS total, " +
         "rank() OVER (PARTITION BY s.region ORDER BY SUM(s.amount) DESC) AS r FROM ds_1_sales s " +
         "JOIN ds_2_customers c ON c.customer_id = s.customer_id WHERE s.amount > " +
         std::to_string(n) + " GROUP BY ALL)";
    ++n;
  }
  q += " SELECT * FROM s" + std::to_string(n - 1) + " ORDER BY total DESC LIMIT 10";
  return q;
}

template <class Fn>
void RunTimed(benchmark::State& state, Fn fn) {
  const std::string query = QueryOfSize(static_cast<size_t>(state.range(0)));
  std::vector<double> micros;
  micros.reserve(1 << 16);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    fn(query);
    micros.push_back(std::chrono::duration<double, std::micro>(
                         std::chrono::steady_clock::now() - start)
                         .count());
  }
  std::sort(micros.begin(), micros.end());
  state.counters["p99_us"] = micros.empty() ? 0 : micros[micros.size() * 99 / 100];
  state.counters["checks_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * query.size()));
}

void BM_ValidateSelectOnlyTables(benchmark::State& state) {
  RunTimed(state, [](const std::string& q) {
    Verdict v = ValidateSelectOnlyTables(q, kAllowed);
    if (!v.ok()) std::abort();
    benchmark::DoNotOptimize(v);
  });
}
BENCHMARK(BM_ValidateSelectOnlyTables)->Arg(1 << 10)->Arg(10 << 10)->UseRealTime();
BENCHMARK(BM_ValidateSelectOnlyTables)->Arg(1 << 10)->Arg(10 << 10)->Threads(4)->UseRealTime();

void BM_TextStage(benchmark::State& state) {
  RunTimed(state, [](const std::string& q) {
    Verdict v = ValidatePython(q);
    benchmark::DoNotOptimize(v);
  });
}
BENCHMARK(BM_TextStage)->Arg(1 << 10)->Arg(10 << 10);

void BM_SqlTokenize(benchmark::State& state) {
  RunTimed(state, [](const std::string& q) {
    auto toks = SqlTokenize(q);
    benchmark::DoNotOptimize(toks);
  });
}
BENCHMARK(BM_SqlTokenize)->Arg(1 << 10)->Arg(10 << 10);

void BM_StrictTokenCheck(benchmark::State& state) {
  RunTimed(state, [](const std::string& q) {
    auto r = CheckTokensStrict(q);
    benchmark::DoNotOptimize(r);
  });
}
BENCHMARK(BM_StrictTokenCheck)->Arg(1 << 10)->Arg(10 << 10);

}  // namespace
}  // namespace ks::files::ask

namespace ks::files::ask {
namespace {

// DuckDB's serialisation alone, and with the JSON decoded.
void BM_SerializeSql(benchmark::State& state) {
  RunTimed(state, [](const std::string& q) {
    auto text = Parser().parser->Serialize(q);
    benchmark::DoNotOptimize(text);
  });
}
BENCHMARK(BM_SerializeSql)->Arg(1 << 10)->Arg(10 << 10);

void BM_SerializeAndDecode(benchmark::State& state) {
  RunTimed(state, [](const std::string& q) {
    auto s = SerializeSql(q, Parser());
    benchmark::DoNotOptimize(s);
  });
}
BENCHMARK(BM_SerializeAndDecode)->Arg(1 << 10)->Arg(10 << 10);

}  // namespace
}  // namespace ks::files::ask
