// Decode throughput per codec kind, against glibc iconv on the same input in
// the same run. Each BM_Decode reports its own MB/s and "x_iconv", its speed
// divided by iconv's (above 1 is faster than iconv).

#include <benchmark/benchmark.h>
#include <iconv.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>

#include "base/errors.h"
#include "files/readers/chardet/decode.h"

namespace {

// Compares the decoder with iconv on text that iconv itself encoded from UTF-8 samples. A table of
// kinds drives everything: it names the codec on both sides and the sample, and registration walks
// it before main. Encoded inputs and iconv speeds are computed on first use and kept per kind in
// plain static maps, so the benchmarks must run on one thread. The size here is that of the UTF-8
// sample; the encoded input can be smaller.
constexpr size_t kInputBytes = 4u << 20;

// Converts with iconv; returns the output, throws on failure.
std::string Iconv(const std::string& in, const char* from, const char* to) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) throw ks::Internal("iconv_open failed");
  // Four output bytes per input byte leave room for the widest growth here, such as the euro sign
  // going from one byte in CP1252 to three in UTF-8.
  std::string out(in.size() * 4 + 16, '\0');
  char* src = const_cast<char*>(in.data());
  size_t src_left = in.size();
  char* dst = out.data();
  size_t dst_left = out.size();
  const size_t rc = iconv(cd, &src, &src_left, &dst, &dst_left);
  // The second call, with null input, writes whatever returns a stateful encoding such as
  // ISO-2022-JP to its initial state.
  if (rc == static_cast<size_t>(-1) ||
      iconv(cd, nullptr, nullptr, &dst, &dst_left) == static_cast<size_t>(-1)) {
    iconv_close(cd);
    throw ks::Internal(std::string("iconv failed to ") + to);
  }
  iconv_close(cd);
  // What is left of the buffer was not written: 10 input bytes give a buffer of 56, and with 40
  // left the result is 16 bytes.
  out.resize(out.size() - dst_left);
  return out;
}

// Whole units only, so no character is cut; the result may pass kInputBytes by less than one unit.
std::string Repeat(const std::string& unit) {
  std::string out;
  while (out.size() < kInputBytes) out += unit;
  return out;
}

const std::string& Western() {
  // Each character must exist in every codec the table pairs with this text, or iconv fails and
  // Encoded throws.
  static const std::string kText = Repeat(
      "Grüße aus Köln: das Café hat für Ärzte geöffnet, à la carte, naïve façade — "
      "€12,50 pro Person. Año, niño, señor; ça va? Œuvre complète, 1–2 “Zitate”.\n");
  return kText;
}

const std::string& Japanese() {
  static const std::string kText = Repeat(
      "日本語の文章です。東京都の天気は晴れ、気温は二十五度でした。"
      "カタカナとひらがな、漢字を含むテキストを変換します。Ｒｅｐｏｒｔ 2024年\n");
  return kText;
}

struct Case {
  const char* codec;       // our name
  const char* iconv_name;  // glibc's name
  // A function, not a string, so registering the cases does not build the large samples.
  const std::string& (*source)();
};

const std::map<std::string, Case>& Cases() {
  static const std::map<std::string, Case> kCases = {
      {"single_byte", {"cp1252", "CP1252", Western}},
      {"utf8", {"utf-8", "UTF-8", Japanese}},
      {"utf16", {"utf-16-le", "UTF-16LE", Japanese}},
      {"cjk_table", {"shift_jis", "SHIFT_JIS", Japanese}},
      {"iso2022", {"iso2022_jp", "ISO-2022-JP", Japanese}},
  };
  return kCases;
}

const std::string& Encoded(const std::string& kind) {
  static std::map<std::string, std::string> cache;
  auto it = cache.find(kind);
  if (it == cache.end()) {
    const Case& c = Cases().at(kind);
    it = cache.emplace(kind, Iconv(c.source(), "UTF-8", c.iconv_name)).first;
  }
  // Map entries do not move when others are added, so callers may hold this reference.
  return it->second;
}

double IconvMBps(const std::string& kind) {
  static std::map<std::string, double> cache;
  if (auto it = cache.find(kind); it != cache.end()) return it->second;
  const std::string& in = Encoded(kind);
  double best = 0;
  // The fastest of five runs counts, which drops runs slowed by other work. Opening the converter
  // and allocating the output are part of the time.
  for (int run = 0; run < 5; ++run) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(Iconv(in, Cases().at(kind).iconv_name, "UTF-8"));
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::max(best, static_cast<double>(in.size()) / 1e6 / took.count());
  }
  return cache[kind] = best;
}

void BM_Decode(benchmark::State& state, const std::string& kind) {
  const std::string& in = Encoded(kind);
  const char* codec = Cases().at(kind).codec;
  // One untimed decode first, so that a quick failure is not reported as a high speed.
  if (!ks::chardet::Decode(in, codec).ok()) {
    state.SkipWithError("input does not decode");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(ks::chardet::Decode(in, codec));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
  const double iconv_mbps = IconvMBps(kind);
  state.counters["iconv_MBps"] = iconv_mbps;
  state.counters["MBps"] = benchmark::Counter(static_cast<double>(in.size()) / 1e6,
                                              benchmark::Counter::kIsIterationInvariantRate);
  // The rate flag multiplies by iterations per second. With 4 MB of input and iconv at 400 MB/s
  // the value is 0.01, and 200 decodes a second then give 2, twice iconv's speed.
  state.counters["x_iconv"] = benchmark::Counter(static_cast<double>(in.size()) / 1e6 / iconv_mbps,
                                                 benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Iconv(benchmark::State& state, const std::string& kind) {
  const std::string& in = Encoded(kind);
  const char* name = Cases().at(kind).iconv_name;
  for (auto _ : state) benchmark::DoNotOptimize(Iconv(in, name, "UTF-8"));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}

void BM_DecodeReplace(benchmark::State& state, const std::string& kind) {
  const std::string& in = Encoded(kind);
  const char* codec = Cases().at(kind).codec;
  // The input is iconv's own output, so this times well-formed bytes, not the replacing of bad
  // ones.
  for (auto _ : state) benchmark::DoNotOptimize(ks::chardet::DecodeReplace(in, codec));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}

int Register() {
  // A new row in Cases() gets both its benchmarks here, named after its key, such as
  // BM_Decode/utf8.
  for (const auto& [kind, c] : Cases()) {
    benchmark::RegisterBenchmark(("BM_Decode/" + kind).c_str(), BM_Decode, kind)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_Iconv/" + kind).c_str(), BM_Iconv, kind)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("BM_DecodeReplace/single_byte", BM_DecodeReplace,
                               std::string("single_byte"))
      ->Unit(benchmark::kMillisecond);
  return 0;
}

// Initializing this constant is what runs Register() before main; the value itself carries
// nothing.
const int kRegistered = Register();

}  // namespace
