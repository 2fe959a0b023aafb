// XLSX read throughput (cells per second) and peak memory on workbooks that
// libxlsxwriter generates (shared strings, numbers, dates; 20 columns), and
// the time to refuse a zip bomb.
//
// BM_ReadXLSX/<rows> takes, in turn five times, our reader, our reader with
// the XML decoder only, the floor of any reader (unpacking the sheet and
// tokenizing it with expat, doing nothing with the tokens) and, when Python
// (Debian's, /usr/bin/python3) has openpyxl, openpyxl's read-only mode (the time inside Python,
// loading and iterating the values of every row). It reports each one's median in cells per second,
// our time over each one's (ratio_*), and the heap growth of our read (peak_MB).
//
//   ./build/bench/xlsx/bm_xlsx --benchmark_filter=ReadXlsx/50000
#include <benchmark/benchmark.h>
#include <expat.h>
#include <malloc.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/files.h"
#include "files/readers/xlsx/errors.h"
#include "files/readers/xlsx/testbook.h"
#include "files/readers/xlsx/xlsx.h"
#include "support/temp_dir.h"

namespace ks::files::readers::xlsx {
namespace {

constexpr int kColumns = 20;

// A generated workbook, kept as a file (for openpyxl) and as bytes.
struct BenchBook {
  std::string path;
  std::string data;
};

// Generated once per size: 20 columns cycling through shared strings,
// whole numbers, decimals and dates. The files go when the program ends.
const BenchBook& Workbook(int rows) {
  static ks::testing::TempDir dir;
  static std::map<int, BenchBook> cache;
  auto it = cache.find(rows);
  if (it != cache.end()) return it->second;
  const std::string path = (dir / ("bench" + std::to_string(rows) + ".xlsx")).string();
  lxw_workbook* wb = workbook_new(path.c_str());
  lxw_worksheet* ws = workbook_add_worksheet(wb, "Data");
  lxw_format* date = workbook_add_format(wb);
  format_set_num_format(date, "yyyy-mm-dd");
  for (int c = 0; c < kColumns; ++c) {
    worksheet_write_string(ws, 0, c, ("column " + std::to_string(c)).c_str(), nullptr);
  }
  for (int r = 1; r <= rows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      switch (c % 4) {
        case 0:
          worksheet_write_string(ws, r, c, ("city " + std::to_string((r * 7 + c) % 500)).c_str(),
                                 nullptr);
          break;
        case 1:
          worksheet_write_number(ws, r, c, r * 31 + c, nullptr);
          break;
        case 2:
          worksheet_write_number(ws, r, c, r * 0.25 + c / 8.0, nullptr);
          break;
        default:
          worksheet_write_number(ws, r, c, 40000 + (r % 3000), date);
          break;
      }
    }
  }
  workbook_close(wb);
  return cache[rows] = BenchBook{path, ks::ReadFile(path)};
}

// Bytes of heap in use (small blocks and mapped large ones). Resident
// memory would not show the read: the generator's freed memory is reused.
int64_t HeapInUse() {
  const struct mallinfo2 mi = mallinfo2();
  return static_cast<int64_t>(mi.uordblks + mi.hblkhd);
}

// Samples the heap in use every 5 ms while alive and keeps the
// largest growth over the starting value.
class PeakSampler {
 public:
  PeakSampler() : start_(HeapInUse()), thread_([this] { Run(); }) {}
  ~PeakSampler() {
    stop_ = true;
    thread_.join();
  }
  int64_t growth() const { return peak_ - start_; }

 private:
  void Run() {
    while (!stop_) {
      peak_ = std::max<int64_t>(peak_, HeapInUse());
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  const int64_t start_;
  std::atomic<int64_t> peak_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Unpacks the first sheet and tokenizes it with expat, handlers empty.
void InflateAndTokenize(const std::string& data) {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* src = zip_source_buffer_create(data.data(), data.size(), 0, &err);
  zip_t* za = zip_open_from_source(src, ZIP_RDONLY, &err);
  zip_file_t* f = zip_fopen(za, "xl/worksheets/sheet1.xml", 0);
  XML_Parser p = XML_ParserCreateNS("UTF-8", '\x01');
  XML_SetElementHandler(
      p, [](void*, const XML_Char*, const XML_Char**) {}, [](void*, const XML_Char*) {});
  XML_SetCharacterDataHandler(p, [](void*, const XML_Char*, int) {});
  std::vector<char> buf(65536);
  zip_int64_t n;
  while ((n = zip_fread(f, buf.data(), buf.size())) > 0) {
    XML_Parse(p, buf.data(), static_cast<int>(n), 0);
  }
  XML_Parse(p, buf.data(), 0, 1);
  XML_ParserFree(p);
  zip_fclose(f);
  zip_discard(za);
}

// Seconds openpyxl takes to load the workbook read-only and iterate every
// row's values, timed inside Python; nullopt without Python or openpyxl.
std::optional<double> OpenpyxlSeconds(const std::string& path) {
  const std::string command =
      "/usr/bin/python3 -c 'import sys, time, openpyxl\n"
      "t = time.perf_counter()\n"
      "wb = openpyxl.load_workbook(sys.argv[1], read_only=True, data_only=True)\n"
      "n = sum(len(r) for r in wb.worksheets[0].iter_rows(values_only=True))\n"
      "print(time.perf_counter() - t)' '" +
      path + "' 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return std::nullopt;
  double seconds = 0;
  if (std::fscanf(pipe.get(), "%lf", &seconds) != 1) return std::nullopt;
  return seconds;
}

double Seconds(const std::function<void()>& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

constexpr int kRounds = 5;

void BM_ReadXLSX(benchmark::State& state) {
  const BenchBook& book = Workbook(static_cast<int>(state.range(0)));
  const double cells = static_cast<double>((state.range(0) + 1) * kColumns);
  std::vector<double> ours, decoder, floor, openpyxl;
  int64_t peak_growth = 0;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      ours.push_back(Seconds([&] {
        PeakSampler sampler;
        core::RowList rows = ReadXlsx(book.data, "");
        benchmark::DoNotOptimize(rows);
        peak_growth = std::max(peak_growth, sampler.growth());
      }));
      decoder.push_back(Seconds([&] {
        core::RowList rows = ReadXlsx(book.data, "", XmlPath::kDecoderOnly);
        benchmark::DoNotOptimize(rows);
      }));
      floor.push_back(Seconds([&] { InflateAndTokenize(book.data); }));
      if (std::optional<double> peer = OpenpyxlSeconds(book.path)) openpyxl.push_back(*peer);
    }
    state.SetIterationTime(Median(ours));
  }
  auto rate = [&](const std::vector<double>& times) {
    return times.empty() ? 0 : cells / Median(times);
  };
  auto ratio = [&](const std::vector<double>& times) {
    return times.empty() ? 0 : Median(ours) / Median(times);
  };
  state.counters["cells/s"] = rate(ours);
  state.counters["decoder_cells/s"] = rate(decoder);
  state.counters["floor_cells/s"] = rate(floor);
  state.counters["openpyxl_cells/s"] = rate(openpyxl);
  state.counters["ratio_decoder"] = ratio(decoder);
  state.counters["ratio_floor"] = ratio(floor);
  state.counters["ratio_openpyxl"] = ratio(openpyxl);
  state.counters["file_MB"] = static_cast<double>(book.data.size()) / 1e6;
  state.counters["peak_MB"] = static_cast<double>(peak_growth) / 1e6;
}
// One million and five million cells.
BENCHMARK(BM_ReadXLSX)
    ->Arg(50000)
    ->Arg(250000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_ListSheets(benchmark::State& state) {
  const std::string& data = Workbook(static_cast<int>(state.range(0))).data;
  for (auto _ : state) benchmark::DoNotOptimize(ListSheetsXlsx(data));
}
BENCHMARK(BM_ListSheets)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_RefuseZipBomb(benchmark::State& state) {
  // A sheet of 1 GiB of white space, packed into about 1 MiB.
  static const std::string kBomb = [] {
    auto parts =
        testing::BookParts({{"Sheet1", testing::Worksheet(std::string(size_t{1} << 30, ' '))}});
    return testing::Zip(parts);
  }();
  for (auto _ : state) {
    try {
      ReadXlsx(kBomb, "");
      state.SkipWithError("the bomb was read");
    } catch (const ParseError&) {
    }
  }
  state.counters["file_MB"] = static_cast<double>(kBomb.size()) / 1e6;
}
BENCHMARK(BM_RefuseZipBomb)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ks::files::readers::xlsx
