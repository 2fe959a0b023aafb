// Key removal over model replies up to the 8 MiB cap: the one-pass search over every form of
// the key, against the obvious alternative of one substring search per window of each form.
// The peer searches only the plain, hexadecimal, percent and \u00XX forms (no Base64), so it
// does less work than RedactText and the ratio is on the peer's side.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "llm/redact.h"

namespace {

constexpr char kKey[] = "sk-proj-Ab3dEf6hIj9kLm2nOp5qRs8tUv1wXy4z";

std::string Reply(size_t bytes) {
  std::string text;
  const std::string line =
      R"({"id":"chatcmpl-9","object":"chat.completion","choices":[{"message":{"content":"The )"
      R"(total revenue for the quarter was 4,512,300 across 17 regions."}}]})"
      "\n";
  while (text.size() < bytes) text += line;
  text.resize(bytes);
  return text;
}

std::vector<std::string> PeerWindows(std::string_view key) {
  const char* hex = "0123456789abcdef";
  std::string plain = ks::AsciiLower(key), hex_form, percent, escape;
  for (unsigned char c : key) {
    hex_form += {hex[c >> 4], hex[c & 15]};
    percent += {'%', hex[c >> 4], hex[c & 15]};
    escape += std::string("\\u00") + hex[c >> 4] + hex[c & 15];
  }
  std::vector<std::string> windows;
  const std::pair<std::string, size_t> forms[] = {
      {plain, 8}, {hex_form, 16}, {percent, 24}, {escape, 48}};
  for (const auto& [form, run] : forms) {
    for (size_t start = 0; start + run <= form.size(); ++start) {
      windows.push_back(form.substr(start, run));
    }
  }
  return windows;
}

// One search of the whole text per window, marking every find.
std::string PeerRedact(std::string_view text, const std::vector<std::string>& windows) {
  std::string lowered = ks::AsciiLower(text);
  std::vector<bool> marked(text.size(), false);
  for (const std::string& window : windows) {
    for (size_t hit = lowered.find(window); hit != std::string::npos;
         hit = lowered.find(window, hit + 1)) {
      std::fill(marked.begin() + hit, marked.begin() + hit + window.size(), true);
    }
  }
  std::string out;
  for (size_t pos = 0; pos < text.size(); ++pos) {
    if (!marked[pos]) {
      out += text[pos];
    } else if (pos == 0 || !marked[pos - 1]) {
      out += ks::llm::kKeyMask;
    }
  }
  return out;
}

void BM_RedactText(benchmark::State& state) {
  std::string text = Reply(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(ks::llm::RedactText(text, kKey));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RedactText)
    ->RangeMultiplier(16)
    ->Range(1 << 10, 8 << 20)
    ->Unit(benchmark::kMillisecond);

void BM_RedactPerWindowSearch(benchmark::State& state) {
  std::string text = Reply(state.range(0));
  std::vector<std::string> windows = PeerWindows(kKey);
  for (auto _ : state) benchmark::DoNotOptimize(PeerRedact(text, windows));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RedactPerWindowSearch)
    ->RangeMultiplier(16)
    ->Range(1 << 10, 8 << 20)
    ->Unit(benchmark::kMillisecond);

}  // namespace
