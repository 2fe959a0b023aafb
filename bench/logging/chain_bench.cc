// Cost of the masking + redaction + JSON chain that every log line passes:
// lines per second and the 99th percentile per line, on 1 and 16 threads,
// over a mix of lines like those the server writes. The single steps are
// measured beside it, and the text rules against the longest line kinds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "logging/handlers.h"
#include "logging/mask.h"
#include "logging/personal.h"
#include "logging/redact.h"
#include "logging/slog/json_handler.h"

namespace {

namespace slog = ks::slog;

class Discard : public slog::Writer {
 public:
  std::error_code Write(std::string_view line) override {
    benchmark::DoNotOptimize(line.data());
    return {};
  }
};

struct Line {
  slog::Level level;
  std::string msg;
  std::vector<slog::Attr> attrs;
};

// A mix of what the server logs: requests, sign-ins, queries, model calls,
// errors carrying connection strings, and plain progress lines.
const std::vector<Line>& Mix() {
  static const auto* mix = new std::vector<Line>{
      {slog::Level::kInfo,
       "http request",
       {slog::String("method", "GET"), slog::String("path", "/api/answers/1842"),
        slog::Int("status", 200), slog::Duration("took", absl::Microseconds(1834)),
        slog::String("request_id", "b1f0c2d4e5")}},
      {slog::Level::kInfo,
       "signed in",
       {slog::String("user", "maria.garcia@example.com"), slog::String("ip", "10.1.2.3"),
        slog::Bool("mfa", true)}},
      {slog::Level::kInfo,
       "question answered",
       {slog::String("question", "total sales by region for customer ACME-00417 in 2023"),
        slog::Int("rows", 12), slog::String("source", "sales.xlsx")}},
      {slog::Level::kWarn,
       "source test failed",
       {slog::String("source", "warehouse"),
        slog::Err("error",
                  "dial postgres://report:S3cr3t!@db.internal:5432/dw: connection refused")}},
      {slog::Level::kInfo,
       "model call",
       {slog::String("provider", "local"), slog::String("model", "llama3"),
        slog::Int("max_tokens", 512), slog::Duration("took", absl::Milliseconds(840))}},
      {slog::Level::kError,
       "import failed for jo.smith@example.org, card 4111 1111 1111 1111, phone +44 20 7946 0958",
       {slog::String("file", "customers.csv"), slog::Int("line", 4812)}},
      {slog::Level::kInfo,
       "backup finished",
       {slog::String("folder", "backups/2026-01-01T020000"), slog::Int("bytes", 73400320)}},
      {slog::Level::kInfo,
       "settings changed: password=hunter2 token=abc123def456",
       {slog::String("by", "admin"), slog::String("Authorization", "Bearer abcdefghijklmnop")}},
      {slog::Level::kInfo, "scheduler tick", {slog::Int("jobs", 3)}},
      {slog::Level::kInfo,
       "iban GB82 WEST 1234 5698 7654 32 updated",
       {slog::Any("detail", {{"account", "main"}, {"limit", 5000}})}},
  };
  return *mix;
}

slog::Logger MakeChain() {
  auto json = std::make_shared<slog::JsonHandler>(std::make_shared<Discard>(), slog::Level::kInfo);
  return slog::Logger(ks::logging::MaskingChain(json));
}

// The whole chain per line; reports lines/s and the p99 time of one line.
void BM_Chain(benchmark::State& state) {
  static slog::Logger logger = MakeChain();
  const std::vector<Line>& mix = Mix();
  std::vector<double> micros;
  micros.reserve(1 << 16);
  size_t idx = static_cast<size_t>(state.thread_index()) % mix.size();
  for (auto _ : state) {
    const Line& line = mix[idx];
    idx = (idx + 1) % mix.size();
    const auto start = std::chrono::steady_clock::now();
    logger.Log(line.level, line.msg, line.attrs);
    const auto end = std::chrono::steady_clock::now();
    if (micros.size() < micros.capacity()) {
      micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  if (!micros.empty()) {
    std::sort(micros.begin(), micros.end());
    state.counters["p99_us"] =
        benchmark::Counter(micros[micros.size() * 99 / 100], benchmark::Counter::kAvgThreads);
  }
}
BENCHMARK(BM_Chain)->Threads(1)->Threads(16)->UseRealTime();

// The JSON handler alone, for comparison with the whole chain.
void BM_JsonOnly(benchmark::State& state) {
  static slog::Logger logger(
      std::make_shared<slog::JsonHandler>(std::make_shared<Discard>(), slog::Level::kInfo));
  const std::vector<Line>& mix = Mix();
  size_t idx = 0;
  for (auto _ : state) {
    const Line& line = mix[idx];
    idx = (idx + 1) % mix.size();
    logger.Log(line.level, line.msg, line.attrs);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_JsonOnly)->Threads(1)->Threads(16)->UseRealTime();

std::string Text(size_t bytes, bool with_values) {
  const std::string plain = "the nightly job read 1200 rows from sales and wrote the summary; ";
  const std::string values =
      "mail jo@ex.org phone 9876543210 password=hunter2 Bearer abcdefghijkl; ";
  std::string out;
  while (out.size() < bytes) out += with_values ? values : plain;
  out.resize(bytes);
  return out;
}

void BM_MaskText(benchmark::State& state) {
  const std::string text = Text(static_cast<size_t>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(ks::logging::MaskText(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_MaskText)->ArgsProduct({{64, 1024, 16384, 1 << 20}, {0, 1}});

void BM_RedactText(benchmark::State& state) {
  const std::string text = Text(static_cast<size_t>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(ks::logging::RedactText(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_RedactText)->ArgsProduct({{64, 1024, 16384, 1 << 20}, {0, 1}});

void BM_MaskPersonal(benchmark::State& state) {
  const std::string text = Text(static_cast<size_t>(state.range(0)), true);
  for (auto _ : state) benchmark::DoNotOptimize(ks::logging::MaskPersonal(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_MaskPersonal)->Range(64, 1 << 20);

}  // namespace
