// Detection time per file on 1 KB, 16 KB and 200 KB samples, against
// uchardet on the same inputs in the same run.
//
// Each benchmark detects every sample of its size once per iteration, timing
// each call; the counters report the median and the 99th percentile of the
// per-file times in microseconds for both detectors and their ratio
// (ours / uchardet; below 1 means faster). The samples are held-out
// declaration texts in single-byte and East Asian encodings, repeated up to
// the size, so that most of them reach the statistical stage.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "files/readers/chardet/detect/detect.h"
#include "files/readers/chardet/detect/encode.h"

#ifdef KS_HAVE_UCHARDET
#include <uchardet/uchardet.h>
#endif

namespace {

struct Sample {
  std::string lang;
  std::string enc;
};

const Sample kSamples[] = {
    {"de", "cp1252"}, {"fr", "iso8859-15"}, {"pl", "iso8859-2"}, {"cs", "cp1250"},
    {"ru", "cp1251"}, {"ru", "koi8-r"},     {"uk", "cp866"},     {"el", "iso8859-7"},
    {"he", "cp1255"}, {"ar", "cp1256"},     {"tr", "cp1254"},    {"lt", "cp1257"},
    {"th", "tis-620"}, {"ja", "shift_jis_2004"}, {"ja", "euc_jis_2004"}, {"zh", "gb18030"},
    {"ko", "euc_kr"}, {"zh", "gb18030"},
};

std::string ReadText(const std::string& lang) {
  std::ifstream in(std::filesystem::path(KS_FIXTURES_DIR) / "chardet/heldout" / (lang + ".txt"),
                   std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

const std::vector<std::string>& Inputs(size_t size) {
  static std::map<size_t, std::vector<std::string>> cache;
  auto& inputs = cache[size];
  if (inputs.empty()) {
    for (const Sample& s : kSamples) {
      const auto encoded = ks::chardet::testing::EncodeTo(ReadText(s.lang), s.enc);
      if (!encoded || encoded->bytes.empty()) continue;
      std::string data;
      while (data.size() < size) data += encoded->bytes;
      // Cut on a line end so that multibyte samples end on a whole character.
      const size_t cut = data.rfind('\n', size);
      inputs.push_back(data.substr(0, cut == std::string::npos ? size : cut + 1));
    }
  }
  return inputs;
}

struct Percentiles {
  double median = 0;
  double p99 = 0;
};

Percentiles Summarise(std::vector<double> us) {
  if (us.empty()) return {};
  std::sort(us.begin(), us.end());
  const auto at = [&us](double q) {
    return us[std::min(us.size() - 1, static_cast<size_t>(q * static_cast<double>(us.size())))];
  };
  return {at(0.5), at(0.99)};
}

template <class F>
double TimeUs(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

void BM_Detect(benchmark::State& state) {
  const auto& inputs = Inputs(static_cast<size_t>(state.range(0)));
  std::vector<double> ours;
  std::vector<double> theirs;
  ks::chardet::Detect(inputs.front());  // load the models outside the timing
#ifdef KS_HAVE_UCHARDET
  uchardet_t ud = uchardet_new();
#endif
  for (auto _ : state) {
    for (const std::string& data : inputs) {
      ours.push_back(TimeUs([&] { benchmark::DoNotOptimize(ks::chardet::Detect(data)); }));
#ifdef KS_HAVE_UCHARDET
      theirs.push_back(TimeUs([&] {
        uchardet_reset(ud);
        uchardet_handle_data(ud, data.data(), data.size());
        uchardet_data_end(ud);
        benchmark::DoNotOptimize(uchardet_get_charset(ud));
      }));
#endif
    }
  }
#ifdef KS_HAVE_UCHARDET
  uchardet_delete(ud);
#endif
  const Percentiles o = Summarise(ours);
  state.counters["median_us"] = o.median;
  state.counters["p99_us"] = o.p99;
  if (!theirs.empty()) {
    const Percentiles t = Summarise(theirs);
    state.counters["uchardet_median_us"] = t.median;
    state.counters["uchardet_p99_us"] = t.p99;
    state.counters["ratio_median"] = t.median > 0 ? o.median / t.median : 0;
    state.counters["ratio_p99"] = t.p99 > 0 ? o.p99 / t.p99 : 0;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * inputs.size()));
}
BENCHMARK(BM_Detect)->Arg(1024)->Arg(16 * 1024)->Arg(200 * 1000)->Unit(benchmark::kMillisecond);

}  // namespace
