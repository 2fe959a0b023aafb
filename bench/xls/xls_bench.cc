// Read time and peak memory of the legacy workbook reader on a full
// 65,536 x 256 BIFF 8 sheet and on a workbook with a 1-million-string
// shared string table. Peak memory is the process's peak resident size
// so far (ru_maxrss), reported as a counter in MiB; it only grows, so run
// one benchmark alone (--benchmark_filter) to see its own peak.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "files/readers/xls/bridge.h"
#include "files/readers/xls/xls.h"
#include "files/readers/xls/xls_builder.h"

namespace {

using namespace ks::files::readers::xls::testing;  // NOLINT: the builder's short names

double PeakRssMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// One MULRK record per row, 256 integer RK values each.
std::string FullSheetFile(int rows) {
  std::string records;
  records.reserve(static_cast<size_t>(rows) * 1546);
  for (int r = 0; r < rows; ++r) {
    std::string body = Le16(r) + Le16(0);
    for (int c = 0; c < 256; ++c) body += Le16(0) + Le32((static_cast<uint32_t>(r + c) << 2) | 2);
    body += Le16(255);
    records += Rec(0x00BD, body);
  }
  return XlsFile(WorkbookStream("", {{"Data", records}}));
}

// An SST of `count` distinct strings over CONTINUE records, and a sheet
// that refers to every 64th of them.
std::string SstFile(int count) {
  std::string sst_records;
  std::string body = Le32(static_cast<uint32_t>(count)) + Le32(static_cast<uint32_t>(count));
  bool first = true;
  for (int i = 0; i < count; ++i) {
    std::string s = Uni("s" + std::to_string(i));
    if (body.size() + s.size() > 8224) {
      sst_records += Rec(first ? 0x00FC : 0x003C, body);
      first = false;
      body.clear();
    }
    body += s;
  }
  sst_records += Rec(first ? 0x00FC : 0x003C, body);
  std::string cells;
  for (int i = 0, row = 0; i < count; i += 64, ++row) cells += LabelSst(row, 0, 0, i);
  return XlsFile(WorkbookStream(sst_records, {{"Data", cells}}));
}

void BM_OpenFullSheet(benchmark::State& state) {
  const std::string file = FullSheetFile(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    ks::files::readers::xls::Book book = ks::files::readers::xls::Open(file);
    benchmark::DoNotOptimize(book.Sheets()[0].Cell(0, 0).number);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(file.size()));
  state.counters["cells"] = static_cast<double>(state.range(0)) * 256;
  state.counters["peak_rss_MiB"] = PeakRssMiB();
}
BENCHMARK(BM_OpenFullSheet)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond);

// The same sheet read through the bridge into rows of texts.
void BM_ReadXLSFullSheet(benchmark::State& state) {
  const std::string file = FullSheetFile(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto rows = ks::files::readers::ReadXls(file, "");
    benchmark::DoNotOptimize(rows.size());
  }
  state.counters["peak_rss_MiB"] = PeakRssMiB();
}
BENCHMARK(BM_ReadXLSFullSheet)->Arg(4096)->Arg(16384)->Unit(benchmark::kMillisecond);

void BM_OpenMillionStringSST(benchmark::State& state) {
  const std::string file = SstFile(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    ks::files::readers::xls::Book book = ks::files::readers::xls::Open(file);
    benchmark::DoNotOptimize(book.Sheets()[0].Cell(0, 0).text.size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(file.size()));
  state.counters["peak_rss_MiB"] = PeakRssMiB();
}
BENCHMARK(BM_OpenMillionStringSST)->Arg(1 << 16)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
