// The longest run of rows in a row: "how many consecutive years did X play for Y", "how many
// years in a row were profits below 100". The words of the run are taken before anything else
// is read, so that the rest reads as the plain count it would be without them; at the end that
// count becomes the longest run of the rows it keeps, one year apart. Only over a table with one
// row for each year from its first to its last, and only where the count kept its rows by a
// condition of the question's own and chose nothing else; otherwise the question is left
// unanswered.
#include <absl/strings/numbers.h>
#include <re2/re2.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "answer/check.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// "How many consecutive years", "how many years in a row": the words of the run.
const RE2& RunWords() {
  static const RE2 kPattern(R"(\bhow\s+many\s+(?:(consecutive)\s+years|years\s+(in\s+a\s+row))\b)");
  return kPattern;
}

// True when the samples are every year from the first to the last, each once: a year missing
// from the table (an event held every other year) would leave "consecutive" unclear.
bool EveryYearOnce(const std::vector<std::string>& samples, int64_t rows) {
  if (static_cast<int64_t>(samples.size()) != rows) return false;
  std::set<int64_t> years;
  for (const std::string& sample : samples) {
    int64_t year = 0;
    if (!absl::SimpleAtoi(sample, &year)) return false;
    years.insert(year);
  }
  return static_cast<int64_t>(years.size()) == rows && *years.rbegin() - *years.begin() + 1 == rows;
}

// The table's one column numbering its rows by year: every year from the first to the last, each
// on its own row. Null when none or several do.
const VColumn* YearOfEachRow(const VTable& table) {
  const VColumn* found = nullptr;
  for (const VColumn& column : table.Columns()) {
    if (column.hidden || column.personal || column.kind != "number") continue;
    if (!YearNumber(column)) continue;
    if (found != nullptr) return nullptr;
    found = &column;
  }
  if (found == nullptr || found->text_number || !SamplesAreYears(found->samples) ||
      table.rows <= 0 || found->filled != table.rows ||
      !EveryYearOnce(found->samples, table.rows)) {
    return nullptr;
  }
  return found;
}

// True when the reading is a count of the rows (or of their years) kept by at least one
// condition of the question's own, and chose nothing else.
bool CountOfKeptRows(const Road& road, const VColumn& year) {
  const Choices& choices = road.out.choices;
  if (choices.measures.size() != 1 || !choices.groupings.empty() || road.out.wants_rank ||
      !OnlyConditionsChosen(road)) {
    return false;
  }
  const Measure& counted = choices.measures.front();
  const bool rows = counted.agg == "count" && counted.column == "*";
  const bool years = counted.agg == "count_distinct" && counted.column == year.name;
  if ((!rows && !years) || !counted.per.empty() || !counted.over.empty()) return false;
  for (const Filter& filter : choices.filters) {
    if (filter.from == "user") return true;
  }
  return false;
}

}  // namespace

void TakeRunWords(Road& road) {
  re2::StringPiece run, in_a_row;
  if (!RE2::PartialMatch(road.lowered, RunWords(), &run, &in_a_row)) return;
  const re2::StringPiece& words = run.empty() ? in_a_row : run;
  const ByteSpan span = road.SpanOf(words);
  if (!road.Free(span.start, span.end)) return;
  road.Take(span.start, span.end);
  road.run_unread = true;
}

void ReadLongestRun(Road& road, const VTable* table) {
  if (!road.run_unread || table == nullptr) return;
  const VColumn* year = YearOfEachRow(*table);
  if (year == nullptr || !CountOfKeptRows(road, *year)) return;
  Choices& choices = road.out.choices;
  choices.measures = {
      Measure{.name = "years in a row", .column = "*", .agg = "count", .from = "user"}};
  choices.sort = Sort{.column = year->name, .from = "user"};
  choices.output = "longest_run";
  choices.output_from = "user";
  road.run_unread = false;
  road.out.hints.push_back(
      StrCat("the longest run of rows kept, one ", year->name, " apart, is counted"));
}

}  // namespace ks::answer::internal
