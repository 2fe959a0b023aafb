// XLSX read throughput (cells per second) and peak memory on workbooks that
// libxlsxwriter generates (shared strings, numbers, dates; 20 columns), and
// the time to refuse a zip bomb.
//
//   ./build/bench/xlsx/bm_xlsx --benchmark_filter=ReadXLSX/100000
#include <benchmark/benchmark.h>
#include <expat.h>
#include <malloc.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "base/files.h"
#include "files/readers/xlsx/errors.h"
#include "files/readers/xlsx/testbook.h"
#include "files/readers/xlsx/xlsx.h"
#include "support/temp_dir.h"

namespace ks::files::readers::xlsx {
namespace {

constexpr int kColumns = 20;

// Generated once per size: 20 columns cycling through shared strings,
// whole numbers, decimals and dates.
const std::string& Workbook(int rows) {
  static std::map<int, std::string> cache;
  auto it = cache.find(rows);
  if (it != cache.end()) return it->second;
  ks::testing::TempDir dir;
  const std::string path = (dir / "bench.xlsx").string();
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
  return cache[rows] = ks::ReadFile(path);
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

void BM_ReadXLSX(benchmark::State& state) {
  const std::string& data = Workbook(static_cast<int>(state.range(0)));
  int64_t cells = 0;
  int64_t peak_growth = 0;
  for (auto _ : state) {
    PeakSampler sampler;
    {
      core::RowList rows = ReadXLSX(data, "");
      cells += static_cast<int64_t>(rows.cell_count());
      benchmark::DoNotOptimize(rows);
      state.PauseTiming();
      peak_growth = std::max(peak_growth, sampler.growth());
      state.ResumeTiming();
    }
  }
  state.counters["cells/s"] =
      benchmark::Counter(static_cast<double>(cells), benchmark::Counter::kIsRate);
  state.counters["file_MB"] = static_cast<double>(data.size()) / 1e6;
  state.counters["peak_MB"] = static_cast<double>(peak_growth) / 1e6;
}
BENCHMARK(BM_ReadXLSX)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The floor under any reader: unpacking the sheet and tokenizing it with
// expat, doing nothing with the tokens.
void BM_InflateAndTokenize(benchmark::State& state) {
  const std::string& data = Workbook(static_cast<int>(state.range(0)));
  const int64_t cells = (state.range(0) + 1) * kColumns;
  for (auto _ : state) {
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_buffer_create(data.data(), data.size(), 0, &err);
    zip_t* za = zip_open_from_source(src, ZIP_RDONLY, &err);
    zip_file_t* f = zip_fopen(za, "xl/worksheets/sheet1.xml", 0);
    XML_Parser p = XML_ParserCreateNS("UTF-8", '\x01');
    XML_SetElementHandler(
        p, [](void*, const XML_Char*, const XML_Char**) {}, [](void*, const XML_Char*) {});
    XML_SetCharacterDataHandler(p, [](void*, const XML_Char*, int) {});
    char buf[65536];
    zip_int64_t n;
    while ((n = zip_fread(f, buf, sizeof buf)) > 0) {
      XML_Parse(p, buf, static_cast<int>(n), 0);
    }
    XML_Parse(p, buf, 0, 1);
    XML_ParserFree(p);
    zip_fclose(f);
    zip_discard(za);
  }
  state.counters["cells/s"] = benchmark::Counter(static_cast<double>(cells * state.iterations()),
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_InflateAndTokenize)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ListSheets(benchmark::State& state) {
  const std::string& data = Workbook(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(ListSheetsXLSX(data));
}
BENCHMARK(BM_ListSheets)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_RefuseZipBomb(benchmark::State& state) {
  // A sheet of 1 GiB of white space, packed into about 1 MiB.
  static const std::string kBomb = [] {
    auto parts =
        testing::BookParts({{"Sheet1", testing::Worksheet(std::string(size_t{1} << 30, ' '))}});
    return testing::Zip(parts);
  }();
  for (auto _ : state) {
    try {
      ReadXLSX(kBomb, "");
      state.SkipWithError("the bomb was read");
    } catch (const ParseError&) {
    }
  }
  state.counters["file_MB"] = static_cast<double>(kBomb.size()) / 1e6;
}
BENCHMARK(BM_RefuseZipBomb)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ks::files::readers::xlsx
