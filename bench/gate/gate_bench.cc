// Throughput and tail latency of the read-only gate on 1 KB and 10 KB
// analytical queries: the whole gate against its text stage alone, and the
// lexer on its own.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "files/ask/gate.h"
#include "files/ask/gate_internal.h"
#include "files/ask/lexer.h"
#include "files/ask/plan_check.h"
#include "files/duck/duck.h"

namespace ks::files::ask {
namespace {

// Measures what checking one query costs, as a whole and stage by stage: text checks, tokenising,
// bounds, parsing and the plan check on a live database. Three sets of queries feed the
// benchmarks: generated WITH chains of a chosen size, a few ordinary questions, and long
// repetitive texts. The chains go through RunTimed, which times each call to report percentiles;
// the other sets are picked by index. This list must name the tables that the chains and ordinary
// queries read, because a refusal there aborts the program.
const std::vector<std::string> kAllowed = {"ds_1_sales", "ds_2_customers"};

// A WITH chain of analytical expressions, at least `bytes` long.
std::string QueryOfSize(size_t bytes) {
  std::string q =
      "WITH s0 AS (SELECT region, SUM(amount) AS total FROM ds_1_sales GROUP BY region)";
  int n = 1;
  while (q.size() + 120 < bytes) {
    // Each step reads the two base tables and not the step before it, so a longer query gets more
    // steps but no deeper nesting. The number in the WHERE clause makes each step's text
    // different.
    q += ", s" + std::to_string(n) + " AS (SELECT c.segment, s.region, SUM(s.amount) AS total, " +
         "rank() OVER (PARTITION BY s.region ORDER BY SUM(s.amount) DESC) AS r FROM ds_1_sales s " +
         "JOIN ds_2_customers c ON c.customer_id = s.customer_id WHERE s.amount > " +
         std::to_string(n) + " GROUP BY ALL)";
    ++n;
  }
  // n is the number of the next step, so the last one defined is n - 1. When the loop adds
  // nothing, n is still 1 and this reads s0, which also has the total column that the ORDER BY
  // needs.
  q += " SELECT * FROM s" + std::to_string(n - 1) + " ORDER BY total DESC LIMIT 10";
  return q;
}

template <class Fn>
void RunTimed(benchmark::State& state, Fn fn) {
  const std::string query = QueryOfSize(static_cast<size_t>(state.range(0)));
  std::vector<double> micros;
  // Room for 65,536 samples up front, so the vector does not grow inside the loop until that many
  // calls have been timed.
  micros.reserve(1 << 16);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    fn(query);
    // The second clock reading is an argument, so it is taken before push_back runs and storing
    // the sample is not part of it. Whatever fn creates is destroyed before it returns, so that
    // cost is included.
    micros.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
  }
  std::sort(micros.begin(), micros.end());
  state.counters["p50_us"] = micros.empty() ? 0 : micros[micros.size() / 2];
  // Integer division picks an index in the sorted samples: with 200 samples the median is at 100
  // and this one at 198. The index stays below the size for any non-empty list, and a single
  // sample serves as both.
  state.counters["p99_us"] = micros.empty() ? 0 : micros[micros.size() * 99 / 100];
  state.counters["checks_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * query.size()));
}

void BM_ValidateSelectOnlyTables(benchmark::State& state) {
  RunTimed(state, [](const std::string& q) {
    Verdict v = ValidateSelectOnlyTables(q, kAllowed);
    // A refused query could leave the gate early and look fast, so the run stops instead of
    // reporting such a time.
    if (!v.ok()) std::abort();
    benchmark::DoNotOptimize(v);
  });
}
BENCHMARK(BM_ValidateSelectOnlyTables)->Arg(1 << 10)->Arg(10 << 10)->UseRealTime();
// Four threads run the check at once, each with its own query text and its own samples.
BENCHMARK(BM_ValidateSelectOnlyTables)->Arg(1 << 10)->Arg(10 << 10)->Threads(4)->UseRealTime();

// Queries of the size and shape a model writes for one question.
const std::vector<std::string> kOrdinary = {
    "SELECT region, SUM(amount) AS total FROM ds_1_sales GROUP BY region ORDER BY total DESC",
    "SELECT c.segment, COUNT(*) AS orders, AVG(s.amount) AS average FROM ds_1_sales s JOIN "
    "ds_2_customers c ON c.customer_id = s.customer_id WHERE s.order_date >= DATE '2024-01-01' "
    "GROUP BY c.segment ORDER BY orders DESC LIMIT 10",
    "WITH monthly AS (SELECT date_trunc('month', order_date) AS month, SUM(amount) AS total FROM "
    "ds_1_sales GROUP BY 1) SELECT month, total, total - LAG(total) OVER (ORDER BY month) AS "
    "change FROM monthly ORDER BY month",
    "SELECT region, COUNT(DISTINCT customer_id) AS customers FROM ds_1_sales WHERE amount > 100 "
    "AND region IN ('north', 'south') GROUP BY region HAVING COUNT(*) > 5",
};

// The whole gate over each ordinary query in turn.
void BM_OrdinaryQuery(benchmark::State& state) {
  std::vector<double> micros;
  size_t next = 0;
  for (auto _ : state) {
    // The remainder walks through the list and starts again at its end, so the samples mix all the
    // ordinary queries and the percentiles describe the mix, not one query.
    const std::string& q = kOrdinary[next++ % kOrdinary.size()];
    const auto start = std::chrono::steady_clock::now();
    Verdict v = ValidateSelectOnlyTables(q, kAllowed);
    // Unlike in RunTimed, the verdict is still alive when the clock is read, so destroying it is
    // not in the sample.
    micros.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
    if (!v.ok()) std::abort();
    benchmark::DoNotOptimize(v);
  }
  std::sort(micros.begin(), micros.end());
  state.counters["p50_us"] = micros.empty() ? 0 : micros[micros.size() / 2];
  state.counters["p99_us"] = micros.empty() ? 0 : micros[micros.size() * 99 / 100];
}
BENCHMARK(BM_OrdinaryQuery)->UseRealTime();

// The plan check over each ordinary query, on a files database that holds
// the tables they read: the cost of the wall where a query runs.
void BM_OrdinaryPlanCheck(benchmark::State& state) {
  duck::Database db("");
  duck::Connection conn(db);
  // The tables stay empty, but they need every column that the ordinary queries mention. A new
  // query there that uses another column or table needs it added here.
  duck::Exec(conn.get(),
             "CREATE TABLE ds_1_sales(region VARCHAR, amount DOUBLE, customer_id INTEGER, "
             "order_date DATE);"
             "CREATE TABLE ds_2_customers(customer_id INTEGER, segment VARCHAR);"
             "SET enable_external_access = false;");
  size_t next = 0;
  for (auto _ : state) {
    auto r = CheckPlanReads(conn.get(), kOrdinary[next++ % kOrdinary.size()], kAllowed);
    // A result that tests true counts as a refusal here, the opposite sense to Verdict's ok().
    if (r) std::abort();
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_OrdinaryPlanCheck);

// The bounds alone over each ordinary query.
void BM_OrdinaryBounds(benchmark::State& state) {
  size_t next = 0;
  for (auto _ : state) {
    auto r = CheckBounds(kOrdinary[next++ % kOrdinary.size()]);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_OrdinaryBounds);

// The parser's work alone over each ordinary query.
void BM_OrdinarySerialize(benchmark::State& state) {
  size_t next = 0;
  for (auto _ : state) {
    auto s = SerializeSql(kOrdinary[next++ % kOrdinary.size()], Parser());
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_OrdinarySerialize)->UseRealTime();

// Texts just inside the gate's bounds, shaped to cost the most: the time a
// hostile query can take before it is refused or accepted.
std::string Fill(std::string head, std::string_view part, std::string_view tail) {
  while (head.size() + part.size() + tail.size() < kMaxQueryBytes) head += part;
  // The loop counts the tail in advance and adds only whole parts, so a filled text stays below
  // the limit. With a limit of 100, a head of 35, a part of 9 and no tail, it stops at 98. The
  // part must not be empty, or the loop would never end.
  return head + std::string(tail);
}

const std::vector<std::string>& Hostile() {
  // The position in this list is the benchmark argument, so adding or moving a text changes what
  // each result refers to and the DenseRange bounds below. In the quoted text each part ends in a
  // doubled quote, an escaped one, so the literal stays open until the tail closes it. The last
  // text does not use Fill and is sixteen times the limit.
  static const std::vector<std::string> kQueries = {
      Fill("SELECT 1 FROM ds_1_sales WHERE a = 0", " OR a = 1", ""),
      Fill("SELECT 1", " + 1", " FROM ds_1_sales"),
      Fill("SELECT 1 FROM ds_1_sales", ", ds_1_sales", ""),
      Fill("SELECT a", ", b AS (c)", " FROM ds_1_sales"),
      Fill("SELECT 1 FROM ds_1_sales -- ", "and ", ""),
      Fill("SELECT '", "x''", "' FROM ds_1_sales"),
      std::string(kMaxQueryBytes * 16, '('),
  };
  return kQueries;
}

void BM_BoundedHostile(benchmark::State& state) {
  const std::string& q = Hostile()[static_cast<size_t>(state.range(0))];
  for (auto _ : state) {
    // The verdict is not tested, since either outcome is a valid result for these texts.
    Verdict v = ValidateSelectOnlyTables(q, kAllowed);
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_BoundedHostile)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

// The same texts through the text stage alone, and through DuckDB's parser alone.
void BM_BoundedHostileText(benchmark::State& state) {
  const std::string& q = Hostile()[static_cast<size_t>(state.range(0))];
  for (auto _ : state) {
    Verdict v = ValidatePython(q);
    benchmark::DoNotOptimize(v);
  }
}
// Stops at 5, which leaves out the over-long run of brackets that the whole gate is also timed on.
BENCHMARK(BM_BoundedHostileText)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

void BM_BoundedHostileParse(benchmark::State& state) {
  const std::string& q = Hostile()[static_cast<size_t>(state.range(0))];
  for (auto _ : state) {
    auto s = SerializeSql(q, Parser());
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_BoundedHostileParse)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

void BM_TextStage(benchmark::State& state) {
  RunTimed(state, [](const std::string& q) {
    Verdict v = ValidatePython(q);
    benchmark::DoNotOptimize(v);
  });
}
// The same two sizes as the whole gate, so the text stage's share can be read off by comparing the
// results.
BENCHMARK(BM_TextStage)->Arg(1 << 10)->Arg(10 << 10);

void BM_SqlTokenize(benchmark::State& state) {
  RunTimed(state, [](const std::string& q) {
    // The tokens are built and freed inside the timed call, so both costs count.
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
    // Calls the parser object directly, so the difference from BM_SerializeAndDecode at the same
    // size is what SerializeSql adds on top.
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
