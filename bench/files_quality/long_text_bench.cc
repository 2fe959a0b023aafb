// Small files of long distinct texts, which once took a minute to preview: every pair of texts
// in a fuzzy-grouping block was compared in full.
//
// BM_PreviewLongTexts/<shape> reads and analyses one generated file, as a preview does:
//   0  a CSV of 413 rows whose notes are 850 characters of plain words, no digits;
//   1  a CSV of 1,600 rows of 200-character notes;
//   2  a CSV of 413 rows whose quoted notes hold many line breaks;
//   3  a workbook of 1,500 rows whose shared strings are 1,500 characters each.
// BM_LongTextPairs/<length> compares 300 texts of that length pairwise, as one block of fuzzy
// grouping does, with the full ratio (arg 1 = 0) against the early-stopping check (arg 1 = 1).
//
//   ./build/bench/files_quality/bm_files_quality_long_text
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <random>
#include <string>
#include <vector>

#include "base/files.h"
#include "files/formats/formats.h"
#include "files/quality/file_analysis.h"
#include "files/quality/fuzzy.h"
#include "files/readers/parse.h"
#include "support/temp_dir.h"

namespace {

namespace quality = ks::files::quality;

// Plain words, no digits: digit runs would keep the texts out of each other's comparisons.
std::string Words(std::mt19937& rng, size_t length, double line_break_share) {
  static const char* const kWords[] = {"alpha",   "bravo", "charlie", "delta", "echo",
                                       "foxtrot", "golf",  "hotel",   "india", "juliet"};
  std::uniform_real_distribution<double> share(0, 1);
  std::string text;
  while (text.size() < length) {
    if (!text.empty()) text += share(rng) < line_break_share ? '\n' : ' ';
    text += kWords[rng() % 10];
  }
  return text;
}

std::string NotesCsv(size_t rows, size_t length, double line_break_share) {
  std::mt19937 rng(2);
  std::string csv = "id,name,notes,amount\n";
  for (size_t row = 1; row <= rows; ++row) {
    csv += std::to_string(row) + ",\"" + Words(rng, 20, 0) + "\",\"" +
           Words(rng, length, line_break_share) + "\"," + std::to_string(row * 7) + ".25\n";
  }
  return csv;
}

std::string LongStringsWorkbook(size_t rows, size_t length) {
  static ks::testing::TempDir dir;
  const std::string path = (dir / "long.xlsx").string();
  std::mt19937 rng(1);
  lxw_workbook* book = workbook_new(path.c_str());
  lxw_worksheet* sheet = workbook_add_worksheet(book, "Data");
  worksheet_write_string(sheet, 0, 0, "id", nullptr);
  worksheet_write_string(sheet, 0, 1, "title", nullptr);
  worksheet_write_string(sheet, 0, 2, "body", nullptr);
  for (size_t row = 1; row <= rows; ++row) {
    const auto r = static_cast<lxw_row_t>(row);
    worksheet_write_number(sheet, r, 0, static_cast<double>(row), nullptr);
    worksheet_write_string(sheet, r, 1, Words(rng, 30, 0).c_str(), nullptr);
    worksheet_write_string(sheet, r, 2, Words(rng, length, 0).c_str(), nullptr);
  }
  workbook_close(book);
  return ks::ReadFile(path);
}

void BM_PreviewLongTexts(benchmark::State& state) {
  ks::files::formats::RegisterFileFormats();
  std::string data, name = "notes.csv";
  switch (state.range(0)) {
    case 0:
      data = NotesCsv(413, 850, 0);
      break;
    case 1:
      data = NotesCsv(1600, 200, 0);
      break;
    case 2:
      data = NotesCsv(413, 850, 0.3);
      break;
    default:
      data = LongStringsWorkbook(1500, 1500);
      name = "notes.xlsx";
      break;
  }
  for (auto _ : state) {
    ks::files::core::Parsed parsed = ks::files::readers::Parse(data, name, "");
    benchmark::DoNotOptimize(quality::ProfileAndAnalyse(parsed));
  }
  state.counters["file_kb"] = static_cast<double>(data.size()) / 1024;
}
BENCHMARK(BM_PreviewLongTexts)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LongTextPairs(benchmark::State& state) {
  std::mt19937 rng(3);
  std::vector<std::u32string> texts;
  for (int idx = 0; idx < 300; ++idx) {
    const std::string text = Words(rng, static_cast<size_t>(state.range(0)), 0);
    texts.emplace_back(text.begin(), text.end());
  }
  const bool early = state.range(1) == 1;
  std::vector<quality::SeqIndex> indexes(texts.begin(), texts.end());
  for (auto _ : state) {
    int near = 0;
    for (size_t x = 0; x < texts.size(); ++x) {
      for (size_t y = x + 1; y < texts.size(); ++y) {
        near += early ? quality::RatioAtLeast(indexes[x], indexes[y], 0.9)
                      : quality::SeqRatio(texts[x], texts[y]) >= 0.9;
      }
    }
    benchmark::DoNotOptimize(near);
  }
}
BENCHMARK(BM_LongTextPairs)
    ->ArgsProduct({{200, 1500}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
