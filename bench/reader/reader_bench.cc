// Questions read per second, and the tail latency of one reading, over a large vocabulary:
// 50 tables of 40 columns with 10,000 distinct sampled values. Compared in the same run with
// the plain way of finding terms (building the whole term list, then searching each term),
// which the reader avoids by keeping only the terms that stand in the question.
#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "answer/reader.h"
#include "answer/words.h"
#include "benchmark/benchmark.h"

namespace ks::answer {
namespace {

constexpr int kTables = 50;
constexpr int kColumns = 40;
constexpr int kNumberColumns = 8;
constexpr int kDistinctValues = 10000;

// Pronounceable made-up words of three syllables (a consonant and a vowel each, 100 syllables),
// so values look like names rather than numbers and spread over many letter pairs.
std::string MadeUpWord(int seed) {
  static constexpr std::string_view kConsonants = "bcdfghjklmnprstvwxyz";
  static constexpr std::string_view kVowels = "aeiou";
  std::string word;
  for (int part = 0; part < 3; ++part) {
    const int syllable = seed % 100;
    seed /= 100;
    word += kConsonants[static_cast<size_t>(syllable / 5)];
    word += kVowels[static_cast<size_t>(syllable % 5)];
  }
  return word;
}

const Vocab& BigVocab() {
  static const Vocab kVocab = [] {
    Vocab vocab;
    vocab.source_id = 1;
    int value = 0;
    const int text_columns = kTables * (kColumns - kNumberColumns - 1);
    const int per_column = kDistinctValues / text_columns + 1;
    for (int table_idx = 0; table_idx < kTables; ++table_idx) {
      VTable table;
      table.ref = "t" + std::to_string(table_idx) + "_" + MadeUpWord(table_idx * 7 + 3);
      table.name = table.ref;
      for (int column_idx = 0; column_idx < kColumns; ++column_idx) {
        VColumn column;
        column.name =
            MadeUpWord(table_idx * kColumns + column_idx + 500) + "_" + std::to_string(column_idx);
        column.chat = Words(column.name);
        if (column_idx == 0) {
          column.kind = "date";
        } else if (column_idx <= kNumberColumns) {
          column.kind = "number";
          column.role = "measure";
        } else {
          column.kind = "text";
          for (int sample = 0; sample < per_column && value < kDistinctValues; ++sample) {
            column.samples.push_back(MadeUpWord(value * 37 + 11) + " " + MadeUpWord(value));
            ++value;
          }
        }
        table.AddColumn(std::move(column));
      }
      vocab.AddTable(std::move(table));
    }
    return vocab;
  }();
  return kVocab;
}

// Questions made of the vocabulary's own words, periods, rankings, filters, averages and row
// counts.
std::vector<std::string> Questions() {
  const Vocab& vocab = BigVocab();
  std::vector<std::string> questions;
  for (int n = 0; n < 20; ++n) {
    const VTable& table = vocab.Tables()[static_cast<size_t>(n * 7 % kTables)];
    const auto& columns = table.Columns();
    const std::string measure = columns[1 + n % kNumberColumns].chat;
    const VColumn& grouping = columns[kNumberColumns + 1 + n % 10];
    const VColumn& filter = columns[kNumberColumns + 12 + n % 10];
    const std::string value = filter.samples.empty() ? "nothing" : filter.samples.front();
    switch (n % 6) {
      case 0:
        questions.push_back(measure + " by " + grouping.chat + " last month");
        break;
      case 1:
        questions.push_back("top 5 " + grouping.chat + " by " + measure + " in " + value +
                            " this year vs last year");
        break;
      case 2:
        questions.push_back("which " + grouping.chat + " had the highest " + measure +
                            " excluding " + value);
        break;
      case 3:
        questions.push_back("monthly " + measure + " trend for " + value +
                            " and some unknown words");
        break;
      case 4:
        questions.push_back("average " + measure + " by " + grouping.chat + " with " + value +
                            " excluded");
        break;
      default:
        questions.push_back("how many " + Words(table.name) + " in " + value + " by " +
                            grouping.chat + " this quarter");
    }
  }
  return questions;
}

const Calendar& June2025() {
  static const Calendar kCalendar{.fy_start = 4, .today = absl::CivilDay(2025, 6, 15)};
  return kCalendar;
}

void BM_Parse(benchmark::State& state) {
  const Vocab& vocab = BigVocab();
  const std::vector<std::string> questions = Questions();
  int complete = 0;
  for (const std::string& question : questions)
    complete += Parse(vocab, question, June2025()).complete;
  state.counters["complete_share"] =
      static_cast<double>(complete) / static_cast<double>(questions.size());
  std::vector<double> micros;
  size_t next = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    Parsed parsed = Parse(vocab, questions[next++ % questions.size()], June2025());
    benchmark::DoNotOptimize(parsed);
    micros.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
  }
  std::sort(micros.begin(), micros.end());
  state.counters["p99_us"] = micros.empty() ? 0 : micros[micros.size() * 99 / 100];
  state.counters["questions_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Parse)->Unit(benchmark::kMicrosecond);
// Each question alone: the reading time of the slowest one is what the tail latency above is
// made of.
void BM_ParseEach(benchmark::State& state) {
  const Vocab& vocab = BigVocab();
  const std::string question = Questions()[static_cast<size_t>(state.range(0))];
  for (auto _ : state) {
    Parsed parsed = Parse(vocab, question, June2025());
    benchmark::DoNotOptimize(parsed);
  }
  state.SetLabel(question);
}
BENCHMARK(BM_ParseEach)->DenseRange(0, 19)->Unit(benchmark::kMicrosecond);

// The plain alternative: the whole term list, then every term searched in the question.
void BM_TermListThenSearch(benchmark::State& state) {
  const Vocab& vocab = BigVocab();
  const std::vector<std::string> questions = Questions();
  size_t next = 0;
  for (auto _ : state) {
    const std::string lowered = LowerKeepOffsets(questions[next++ % questions.size()]);
    size_t places = 0;
    for (const Term& term : TermsWith(vocab, {})) places += WordIndex(lowered, term.words).size();
    benchmark::DoNotOptimize(places);
  }
  state.counters["questions_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TermListThenSearch)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ks::answer
