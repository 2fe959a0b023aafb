// XLSX read throughput (cells per second) and peak memory on workbooks that
// libxlsxwriter generates (shared strings, numbers, dates; 20 columns), and
// the time to refuse a zip bomb.
//
//   ./build/bench/xlsx/bm_xlsx --benchmark_filter=ReadXLSX/100000
#include <xlsxwriter.h>

#include <fstream>
#include <map>
#include <string>

#include "base/files.h"
#include "benchmark/benchmark.h"
#include "files/readers/xlsx/errors.h"
#include "files/readers/xlsx/testbook.h"
#include "files/readers/xlsx/xlsx.h"
#include "support/temp_dir.h"

namespace ks::files::readers::xlsx {
namespace {

// Generates workbooks in memory and times reading them, listing their sheets and refusing an
// oversized one. Workbook runs before the timed loops and keeps its result, so repeated runs of a
// benchmark at one size share the same bytes. Memory is measured through Linux's /proc: reset the
// peak, note the current size, read, then take the peak less that size, in this order.
constexpr int kColumns = 20;

// Generated once per size: 20 columns cycling through shared strings,
// whole numbers, decimals and dates.
const std::string& Workbook(int rows) {
  // References into a std::map survive later insertions, so a caller may keep the returned one
  // while other sizes are added.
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
          // At most 500 distinct texts, so the shared string table stays small however many rows
          // refer to it.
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
          // Day serials from 40000 to 42999, repeating every 3,000 rows; only the format marks
          // them as dates.
          worksheet_write_number(ws, r, c, 40000 + (r % 3000), date);
          break;
      }
    }
  }
  // Closing writes the file and frees the workbook, so it must come before the bytes are read
  // back.
  workbook_close(wb);
  return cache[rows] = ks::ReadFile(path);
}

// Peak resident memory in bytes since the last reset.
int64_t PeakRss() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // The kernel gives the figure in kB, hence the 1024. Without such a line the result is 0.
    if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
  }
  return 0;
}

int64_t CurrentRss() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
  }
  return 0;
}

// Writing 5 makes Linux lower the peak to the current resident size. The temporary stream closes
// at the end of the statement, so the reset is done on return. A failed write goes unreported and
// leaves the older peak standing.
void ResetPeakRss() { std::ofstream("/proc/self/clear_refs") << "5"; }

void BM_ReadXLSX(benchmark::State& state) {
  const std::string& data = Workbook(static_cast<int>(state.range(0)));
  int64_t cells = 0;
  int64_t peak_growth = 0;
  for (auto _ : state) {
    ResetPeakRss();
    const int64_t before = CurrentRss();
    core::RowList rows = readXLSX(data, "");
    // Later iterations can reuse memory the heap has kept and so grow less; the largest growth is
    // reported.
    peak_growth = std::max(peak_growth, PeakRss() - before);
    cells += static_cast<int64_t>(rows.cell_count());
    benchmark::DoNotOptimize(rows);
  }
  // The cells of all iterations are summed and kIsRate divides them by the elapsed time. The
  // workbook for 100,000 rows has 2,000,020 cells with its header.
  state.counters["cells/s"] =
      benchmark::Counter(static_cast<double>(cells), benchmark::Counter::kIsRate);
  state.counters["file_MB"] = static_cast<double>(data.size()) / 1e6;
  state.counters["peak_MB"] = static_cast<double>(peak_growth) / 1e6;
}
BENCHMARK(BM_ReadXLSX)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_ListSheets(benchmark::State& state) {
  const std::string& data = Workbook(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(listSheetsXLSX(data));
}
BENCHMARK(BM_ListSheets)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_RefuseZipBomb(benchmark::State& state) {
  // A sheet of 1 GiB of white space, packed into about 1 MiB.
  static const std::string bomb = [] {
    // Static, so the 1 GiB text is built and packed once, outside the timing.
    auto parts = testing::BookParts(
        {{"Sheet1", testing::Worksheet(std::string(size_t{1} << 30, ' '))}});
    return testing::Zip(parts);
  }();
  for (auto _ : state) {
    try {
      // Only a ParseError counts as a refusal: a normal return marks the run as failed, and
      // another exception type would escape the benchmark.
      readXLSX(bomb, "");
      state.SkipWithError("the bomb was read");
    } catch (const ParseError&) {
    }
  }
  state.counters["file_MB"] = static_cast<double>(bomb.size()) / 1e6;
}
BENCHMARK(BM_RefuseZipBomb)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ks::files::readers::xlsx
