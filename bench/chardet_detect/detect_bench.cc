// Detection time per file on 300-byte, 1 KB, 4 KB, 16 KB and 200 KB samples, and
// the cost of the first detection in a process, against uchardet on the same
// inputs in the same run.
//
// BM_Detect detects every sample of its size once per iteration, timing each
// call; the counters report the median and the 99th percentile of the
// per-file times in microseconds for both detectors and their ratio
// (ours / uchardet; below 1 means faster). The samples are held-out
// declaration texts in single-byte and East Asian encodings, repeated up to
// the size, so that most of them reach the statistical stage.
//
// BM_FirstCall starts this program again as a probe that times the first
// detection of a fresh process (the models load then) and the memory it
// adds, for both detectors, and reports them with their ratios.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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
    {"de", "cp1252"},  {"fr", "iso8859-15"},     {"pl", "iso8859-2"},    {"cs", "cp1250"},
    {"ru", "cp1251"},  {"ru", "koi8-r"},         {"uk", "cp866"},        {"el", "iso8859-7"},
    {"he", "cp1255"},  {"ar", "cp1256"},         {"tr", "cp1254"},       {"lt", "cp1257"},
    {"th", "tis-620"}, {"ja", "shift_jis_2004"}, {"ja", "euc_jis_2004"}, {"zh", "gb18030"},
    {"ko", "euc_kr"},  {"zh", "gb18030"},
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
      // Cut on a line end or a space so that multibyte samples end on a
      // whole character.
      const size_t cut = data.find_last_of("\n ", size);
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
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
      .count();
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
BENCHMARK(BM_Detect)
    ->Arg(300)
    ->Arg(1024)
    ->Arg(4096)
    ->Arg(16 * 1024)
    ->Arg(200 * 1000)
    ->Unit(benchmark::kMillisecond);

constexpr const char* kProbeVariable = "KS_CHARDET_FIRST_CALL_PROBE";

// Resident memory of this process in KB.
long ResidentKb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// In the probe process: times the first detection of each detector on one
// sample and prints "ours_us ours_kb uchardet_us uchardet_kb", then exits.
struct FirstCallProbe {
  FirstCallProbe() {
    const char* which = std::getenv(kProbeVariable);
    if (which == nullptr) return;
    const std::string& data = Inputs(1024)[4];  // Russian in Windows-1251
    long before = ResidentKb();
    const double ours = TimeUs([&] { benchmark::DoNotOptimize(ks::chardet::Detect(data)); });
    const long ours_kb = ResidentKb() - before;
    double theirs = 0;
    long theirs_kb = 0;
#ifdef KS_HAVE_UCHARDET
    before = ResidentKb();
    theirs = TimeUs([&] {
      uchardet_t ud = uchardet_new();
      uchardet_handle_data(ud, data.data(), data.size());
      uchardet_data_end(ud);
      benchmark::DoNotOptimize(uchardet_get_charset(ud));
      uchardet_delete(ud);
    });
    theirs_kb = ResidentKb() - before;
#endif
    std::printf("%f %ld %f %ld\n", ours, ours_kb, theirs, theirs_kb);
    std::fflush(stdout);
    std::_Exit(0);
  }
};
const FirstCallProbe kProbe;

void BM_FirstCall(benchmark::State& state) {
  std::vector<double> ours, theirs, ours_kb, theirs_kb;
  for (auto _ : state) {
    const std::string command = std::string(kProbeVariable) + "=1 " +
                                std::filesystem::read_symlink("/proc/self/exe").string();
    FILE* probe = popen(command.c_str(), "r");
    if (probe == nullptr) {
      state.SkipWithError("cannot start the probe");
      return;
    }
    double o = 0, t = 0;
    long okb = 0, tkb = 0;
    const int read = std::fscanf(probe, "%lf %ld %lf %ld", &o, &okb, &t, &tkb);
    pclose(probe);
    if (read != 4) {
      state.SkipWithError("the probe answered nothing");
      return;
    }
    ours.push_back(o);
    theirs.push_back(t);
    ours_kb.push_back(static_cast<double>(okb));
    theirs_kb.push_back(static_cast<double>(tkb));
  }
  const double o = Summarise(ours).median;
  const double t = Summarise(theirs).median;
  state.counters["first_call_us"] = o;
  state.counters["first_call_kb"] = Summarise(ours_kb).median;
  state.counters["uchardet_first_call_us"] = t;
  state.counters["uchardet_first_call_kb"] = Summarise(theirs_kb).median;
  state.counters["ratio_first_call"] = t > 0 ? o / t : 0;
}
BENCHMARK(BM_FirstCall)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
