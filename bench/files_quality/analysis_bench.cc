// The whole quality analysis of a file of 30 mixed columns (whole numbers,
// amounts, dates, words with stray spaces and spelling variants, codes,
// yes/no), against reading the same file: BM_ParseCsv reads it,
// BM_ProfileAndAnalyse profiles it, finds its total rows and analyses it,
// BM_ProfileOnly profiles it, BM_TotalRows finds its total rows,
// BM_AnalyseOnly runs only the analysis over a profiled file, BM_Check/...
// runs each check family over every column (their share of the analysis),
// and BM_ApplyFixes applies the recommended fixes.
//
// Every case runs once per size (the largest is 1,000,000 rows) and reports
// peak_rss_mb, the process's peak resident memory so far; run one case per
// process (--benchmark_filter) to read each case's own peak. Reading,
// profiling and the whole road report the CPU time of every thread, as they
// run on many.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "files/quality/analyse.h"
#include "files/quality/checks.h"
#include "files/quality/file_analysis.h"
#include "files/quality/fixes.h"
#include "files/quality/notes.h"
#include "files/quality/profile.h"
#include "files/quality/report_profile.h"
#include "files/quality/score.h"
#include "files/readers/parse.h"

namespace {

namespace core = ks::files::core;
namespace quality = ks::files::quality;

// The six column kinds of MakeCsv repeat five times: col % 6 picks the kind and col / 6 the number
// in its name, so column 13 is "Amount 2". A multiple of six keeps the kinds equally common.
constexpr size_t kColumns = 30;
// Row counts, which the cases read through state.range(0). The two sizes are ten times apart, so a
// time that grows by much more than ten between them shows worse than linear growth.
constexpr int64_t kLargest = 1'000'000;
constexpr int64_t kSmall = 100'000;

// Linux gives ru_maxrss in KiB, hence the division by 1024. The value is a high-water mark: it
// never falls when memory is freed.
double PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Builds the text from one generator, drawing once per cell in column order. The same row count
// therefore gives the same bytes on every run, and a smaller file is a prefix of a larger one. An
// extra draw anywhere shifts every cell after it.
std::string MakeCsv(int64_t rows) {
  std::string csv;
  for (size_t col = 0; col < kColumns; ++col) {
    static const char* const kNames[] = {"Qty",  "Amount",    "Order Date",
                                         "City", "Item Code", "Paid"};
    // The std::string around the separator is needed: two plain character pointers cannot be
    // added.
    csv += std::string(col == 0 ? "" : ",") + kNames[col % 6] + " " + std::to_string(col / 6);
  }
  csv += "\n";
  std::mt19937 rng(42);
  // "pune", " Chennai" and "Mumbay" are the case variant, the stray space and the misspelling that
  // the text and spelling checks work on.
  const char* const kCities[] = {"Pune",     "Mumbai",  "Delhi",     "pune",
                                 " Chennai", "Kolkata", "Bengaluru", "Mumbay"};
  for (int64_t row = 0; row < rows; ++row) {
    for (size_t col = 0; col < kColumns; ++col) {
      const uint32_t r = rng();
      if (col > 0) csv += ',';
      switch (col % 6) {
        case 0:
          csv += std::to_string(r % 1000);
          break;
        case 1:
          // About one cell in 5000 is "n/a". Otherwise the fraction is not padded and repeats the
          // last digits of the whole part: r = 12305 gives "12305.5", and r = 123456 gives
          // "23456.56".
          csv += r % 5000 == 0 ? "n/a" : std::to_string(r % 100000) + "." + std::to_string(r % 100);
          break;
        case 2:
          // Days stop at 28, so every date exists in every month. The month takes higher bits than
          // the day, so the two vary separately: r = 1000 gives day 1 + 20 and month 1 + 3,
          // "21/4/2024".
          csv += std::to_string(1 + r % 28) + "/" + std::to_string(1 + (r >> 8) % 12) + "/2024";
          break;
        case 3:
          csv += kCities[r % 8];
          break;
        case 4:
          // At most 5000 distinct codes, so they repeat many times at both sizes.
          csv += "SKU" + std::to_string(r % 5000);
          break;
        default:
          csv += (r % 2) ? "Yes" : "No";
          break;
      }
    }
    csv += '\n';
  }
  return csv;
}

// Makes the text on the first call for a size and returns the same string afterwards. Map nodes do
// not move, so a reference stays valid when another size is added. Callers fetch it before their
// timed loop, which keeps the generation out of the measurement.
const std::string& Csv(int64_t rows) {
  static auto* cache = new std::map<int64_t, std::string>;
  auto [it, added] = cache->try_emplace(rows);
  if (added) it->second = MakeCsv(rows);
  return it->second;
}

// A profiled and analysed file, made once per size.
core::Parsed& Analysed(int64_t rows) {
  // The evidence gets a pointer to parsed.rows that owns nothing, so the Parsed must neither move
  // nor be destroyed while it is used. The unique_ptr fixes its address, and the map is never
  // deleted.
  static auto* cache = new std::map<int64_t, std::unique_ptr<core::Parsed>>;
  auto [it, added] = cache->try_emplace(rows);
  if (added) {
    it->second = std::make_unique<core::Parsed>(ks::files::readers::Parse(Csv(rows), "b.csv", ""));
    core::Parsed& parsed = *it->second;
    // The fixed date keeps results that depend on today the same on every run. The returned
    // analysis is dropped: later cases read the profile, issues and evidence through the Parsed
    // itself.
    quality::ProfileAndAnalyse(parsed, nullptr, core::Date{2025, 6, 30});
    // The evidence reads the file's rows again, which live as long as the cache.
    quality::EvidenceOf(parsed)->internals.rows =
        std::shared_ptr<const core::Rows>(std::shared_ptr<const void>(), &parsed.rows);
  }
  return *it->second;
}

void BM_ParseCsv(benchmark::State& state) {
  const std::string& csv = Csv(state.range(0));
  for (auto _ : state) {
    // The Parsed is destroyed at the end of each pass, so freeing it is part of the measured time.
    core::Parsed parsed = ks::files::readers::Parse(csv, "b.csv", "");
    benchmark::DoNotOptimize(parsed.rows.Len());
  }
  state.counters["peak_rss_mb"] = PeakRssMb();
}

void BM_ProfileAndAnalyse(benchmark::State& state) {
  const std::string& csv = Csv(state.range(0));
  for (auto _ : state) {
    // A fresh parse for each iteration keeps one analysis from seeing what another left behind.
    // Pausing hides its time, but its memory still counts in peak_rss_mb.
    state.PauseTiming();
    core::Parsed parsed = ks::files::readers::Parse(csv, "b.csv", "");
    state.ResumeTiming();
    const quality::FileAnalysis analysis =
        quality::ProfileAndAnalyse(parsed, nullptr, core::Date{2025, 6, 30});
    benchmark::DoNotOptimize(analysis.report.size());
  }
  state.counters["peak_rss_mb"] = PeakRssMb();
}

void BM_ProfileOnly(benchmark::State& state) {
  const std::string& csv = Csv(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    core::Parsed parsed = ks::files::readers::Parse(csv, "b.csv", "");
    state.ResumeTiming();
    const quality::ProfileResult profiled =
        quality::ProfileRows(parsed.rows, parsed.columns, &parsed.missing_tokens, nullptr, nullptr,
                             core::Date{2025, 6, 30});
    benchmark::DoNotOptimize(profiled.profile.size());
  }
  state.counters["peak_rss_mb"] = PeakRssMb();
}

void BM_TotalRows(benchmark::State& state) {
  // The first use of a size parses and analyses the file here, before the timed loop; later cases
  // in the same process reuse it.
  core::Parsed& parsed = Analysed(state.range(0));
  std::vector<std::string> numeric;
  for (const core::ColumnGuess& guess : parsed.columns) {
    // Only columns typed as numbers are passed on; text and date columns are left out.
    if (guess.duck_db_type == "BIGINT" || guess.duck_db_type == "DOUBLE")
      numeric.push_back(guess.original_name);
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(ks::files::load::FindTotalRows(parsed.rows, numeric));
}

void BM_AnalyseOnly(benchmark::State& state) {
  core::Parsed& parsed = Analysed(state.range(0));
  for (auto _ : state) {
    const quality::Json report = quality::Analyse(parsed, quality::Json::array(), nullptr, nullptr,
                                                  nullptr, nullptr, core::Date{2025, 6, 30});
    benchmark::DoNotOptimize(report.size());
  }
  state.counters["peak_rss_mb"] = PeakRssMb();
}

void BM_ApplyFixes(benchmark::State& state) {
  core::Parsed& parsed = Analysed(state.range(0));
  // The decisions come from the issues that Analysed left in the file, and they are worked out
  // before the loop, so only ApplyFixes is timed.
  const quality::Decisions decisions = quality::RecommendedDecisions(parsed.quality["issues"]);
  std::map<std::string, std::string, std::less<>> types;
  for (const core::ColumnGuess& guess : parsed.columns)
    types.emplace(guess.original_name, guess.duck_db_type);
  for (auto _ : state) {
    const quality::FixResult fixed = quality::ApplyFixes(parsed, decisions, types);
    benchmark::DoNotOptimize(fixed.changes.size());
  }
  state.counters["peak_rss_mb"] = PeakRssMb();
}

// One check family run over every column, or over the file, as the analysis runs it.
void RunColumns(core::Parsed& parsed,
                void (*check)(const quality::ColumnCheck&, quality::Issues&)) {
  // The evidence is dereferenced directly, so the file must already have been through
  // ProfileAndAnalyse, as those from Analysed have.
  const quality::Evidence* evidence = quality::EvidenceOf(parsed);
  const auto total = static_cast<int64_t>(parsed.rows.Len());
  const std::vector<std::string>& measures = evidence->quality.measures;
  quality::Issues issues;
  for (const core::ColumnGuess& guess : parsed.columns) {
    // This lookup and the type text are repeated for each column on every pass, so a family of
    // four checks includes them four times in its time.
    const quality::Json& column = quality::ColumnProfile(parsed.profile, guess.original_name);
    const std::string type = quality::TypeText(column);
    // The braces build a temporary ColumnCheck that ends with this call, so a check must not keep
    // a reference to it.
    check({guess, column, type, parsed.profile, parsed.columns, evidence->internals, measures,
           parsed.missing_tokens, total},
          issues);
  }
  benchmark::DoNotOptimize(issues.size());
}

quality::FileCheck FileCheckOf(core::Parsed& parsed) {
  const quality::Evidence* evidence = quality::EvidenceOf(parsed);
  return {parsed.profile, parsed.columns, evidence->internals, evidence->quality.measures,
          static_cast<int64_t>(parsed.rows.Len())};
}

// Maps the name after "BM_Check/" to the work it times. The map is sorted, so the families are
// registered by name and not in the order written here. A function-local static is ready whenever
// registration asks for it.
const std::map<std::string, std::function<void(core::Parsed&)>>& Families() {
  using quality::Issues;
  static const auto* families = new std::map<std::string, std::function<void(core::Parsed&)>>{
      {"type",
       [](core::Parsed& p) {
         RunColumns(p, quality::TypeDecidedIssue);
         RunColumns(p, quality::InvalidValuesIssue);
         RunColumns(p, quality::ExcelSerialIssue);
         RunColumns(p, quality::TimeDroppedIssue);
       }},
      {"codes",
       [](core::Parsed& p) {
         RunColumns(p, quality::LeadingZerosIssue);
         RunColumns(p, quality::CodeAsTextIssue);
       }},
      {"personal", [](core::Parsed& p) { RunColumns(p, quality::PersonalIssue); }},
      {"text",
       [](core::Parsed& p) {
         RunColumns(p, quality::HiddenCharsIssue);
         RunColumns(p, quality::WhitespaceIssue);
         RunColumns(p, quality::MissingWordsIssue);
         RunColumns(p, quality::EmptyColumnIssue);
       }},
      {"spelling",
       [](core::Parsed& p) {
         RunColumns(p, quality::VariantsIssue);
         RunColumns(p, quality::FuzzyVariantsIssue);
       }},
      {"dates",
       [](core::Parsed& p) {
         // RunColumns takes a plain function pointer, to which a lambda converts only while it
         // captures nothing.
         RunColumns(p, [](const quality::ColumnCheck& c, quality::Issues& out) {
           quality::DateIssues(c, out);
         });
       }},
      {"rows",
       [](core::Parsed& p) {
         Issues out;
         const quality::FileCheck check = FileCheckOf(p);
         quality::DuplicatesIssue(check, out);
         quality::KeyNotUniqueIssue(check, out);
         benchmark::DoNotOptimize(out.size());
       }},
      {"rows_repeats",
       [](core::Parsed& p) {
         // Reads the rows through the pointer that Analysed put in the evidence, and times the
         // search for repeated rows apart from the "rows" family.
         benchmark::DoNotOptimize(quality::RepeatedRows(*quality::EvidenceOf(p)->internals.rows,
                                                        static_cast<int64_t>(p.rows.Len()))
                                      .size());
       }},
      {"notes",
       [](core::Parsed& p) {
         benchmark::DoNotOptimize(
             quality::NoteRows(*quality::EvidenceOf(p)->internals.rows).size());
       }},
      {"cross",
       [](core::Parsed& p) {
         benchmark::DoNotOptimize(quality::CrossColumnChecks(FileCheckOf(p)).size());
       }},
      {"timeliness",
       [](core::Parsed& p) {
         benchmark::DoNotOptimize(quality::TimelinessOf(p.profile, p.columns,
                                                        quality::EvidenceOf(p)->internals, nullptr,
                                                        core::Date{2025, 6, 30})
                                      .size());
       }},
      {"summary", [](core::Parsed& p) { benchmark::DoNotOptimize(quality::Summarise(p).size()); }},
      {"report_profile",
       [](core::Parsed& p) {
         benchmark::DoNotOptimize(quality::ProfileForReport(p.profile).size());
       }},
  };
  return *families;
}

void RegisterChecks() {
  for (const auto& [name, run] : Families()) {
    // The init-capture copies the function into the benchmark, since C++17 does not allow a
    // structured binding to be captured by name alone.
    benchmark::RegisterBenchmark(("BM_Check/" + name).c_str(),
                                 [run = run](benchmark::State& state) {
                                   core::Parsed& parsed = Analysed(state.range(0));
                                   for (auto _ : state) run(parsed);
                                 })
        ->Arg(kSmall)
        ->Arg(kLargest)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  }
}

// Initialising this constant registers the checks before main runs; the comma operator discards
// the call and yields 0. It stands above the BENCHMARK lines, so the checks register first, and in
// an unfiltered run both analysed files are already in memory when the cases below report their
// peak.
const int kRegistered = (RegisterChecks(), 0);

}  // namespace

// With Iterations(1) each time is a single measurement, not an average, so small differences
// between runs mean little.
BENCHMARK(BM_ParseCsv)
    ->Arg(kSmall)
    ->Arg(kLargest)
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProfileAndAnalyse)
    ->Arg(kSmall)
    ->Arg(kLargest)
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProfileOnly)
    ->Arg(kSmall)
    ->Arg(kLargest)
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
// Without MeasureProcessCPUTime, the CPU column of this case and the two below counts the main
// thread only.
BENCHMARK(BM_TotalRows)->Arg(kSmall)->Arg(kLargest)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyseOnly)->Arg(kSmall)->Arg(kLargest)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyFixes)->Arg(kSmall)->Arg(kLargest)->Iterations(1)->Unit(benchmark::kMillisecond);
