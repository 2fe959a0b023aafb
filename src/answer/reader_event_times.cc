// A column named by one event in the singular ("death", "birth", "arrival") whose cells are
// dates or large whole numbers (or too many to sample) holds when the event was: a date, a year or
// a day number. Added up for "how many patients died" it gives a sum of days, not a count; the
// plural ("deaths") may be a tally and is left to the readings of figures.
#include <absl/strings/numbers.h>
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "answer/reader_flags.h"
#include "answer/reader_road.h"

namespace ks::answer::internal {
namespace {

// The least whole number that says a time rather than a tally of one row: years and days
// counted from a fixed day run into the thousands, a single row's events rarely do.
constexpr double kLeastTimeNumber = 1000;

bool EventNoun(std::string_view word) {
  static constexpr std::string_view kEvents[] = {
      "death",     "birth",   "arrival", "departure", "admission", "discharge",
      "diagnosis", "onset",   "release", "marriage",  "divorce",   "surgery",
      "infection", "relapse", "launch",  "failure",   "enrollment"};
  return std::find(std::begin(kEvents), std::end(kEvents), word) != std::end(kEvents);
}

// True when the column's cells may say when: dates, or whole numbers all in the thousands. Cells
// too many to be sampled may be either, and are taken as such: a sum of times would be a
// confident wrong count.
bool HoldsTimes(const VColumn& column) {
  if (column.kind == "date") return true;
  if (column.kind != "number") return false;
  if (column.samples.empty()) return true;
  static const RE2 kWhole(R"(^\s*\d+(?:\.0+)?\s*$)");
  return std::all_of(column.samples.begin(), column.samples.end(), [](const std::string& cell) {
    double figure = 0;
    return RE2::FullMatch(cell, kWhole) && absl::SimpleAtod(cell, &figure) &&
           figure >= kLeastTimeNumber;
  });
}

}  // namespace

bool SumsTimeOfEvent(const Road& road, const VTable* table) {
  static const RE2 kHowMany(R"(\bhow\s+many\b)");
  if (table == nullptr || !RE2::PartialMatch(road.lowered, kHowMany)) return false;
  return std::any_of(road.out.choices.measures.begin(), road.out.choices.measures.end(),
                     [&](const Measure& measure) {
                       const VColumn* column = table->Column(measure.column);
                       return measure.agg == "sum" && column != nullptr &&
                              EventNoun(Words(column->name)) && HoldsTimes(*column);
                     });
}

}  // namespace ks::answer::internal
