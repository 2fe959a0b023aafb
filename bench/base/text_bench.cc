// Throughput of the text helpers every log line and JSON response goes through.
#include <benchmark/benchmark.h>

#include <string>

#include "base/json.h"
#include "base/text.h"

namespace {

// Measures bytes per second for UTF-8 checking, JSON escaping and quoting over one repeated line
// of mixed text, with nlohmann's dump as the JSON peer. The line is 48 bytes and the text is cut
// at the requested size, so a power of two from 64 up ends 16 or 32 bytes into it, which is
// between characters. Another size or a changed line could split a character, and dump() throws on
// broken UTF-8.
std::string MixedText(size_t bytes) {
  const std::string unit = "Revenue for na\xC3\xAFve \xE2\x82\xAC region <north> & \"south\"\n";
  std::string text;
  while (text.size() < bytes) text += unit;
  text.resize(bytes);
  return text;
}

void BM_IsValidUtf8(benchmark::State& state) {
  const std::string text = MixedText(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(ks::IsValidUtf8(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_IsValidUtf8)->Range(64, 1 << 20);

void BM_JsonString(benchmark::State& state) {
  const std::string text = MixedText(static_cast<size_t>(state.range(0)));
  std::string out;
  for (auto _ : state) {
    // clear() keeps the capacity in practice, so later passes escape into a buffer that is already
    // large enough.
    out.clear();
    ks::AppendJsonString(out, text);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_JsonString)->Range(64, 1 << 20);

// The obvious alternative: nlohmann's own dump of the same string.
void BM_NlohmannDump(benchmark::State& state) {
  const nlohmann::json value = MixedText(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(value.dump());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_NlohmannDump)->Range(64, 1 << 20);

void BM_Quote(benchmark::State& state) {
  const std::string text = MixedText(static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(ks::Quote(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Quote)->Range(64, 1 << 16);

}  // namespace
