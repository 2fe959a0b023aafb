// A table kept as a series of dates: one row per date, nothing on the rows but figures and a few
// kinds ("2014-01-01, rain, 4.1 mm"). Each row is then a period of its own, as much as a row of a
// year number beside its months is: "how many deaths in 1855" over deaths by month is a figure
// to add up, never the months counted.
#include <re2/re2.h>

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "answer/reader_road.h"

namespace ks::answer::internal {
namespace {

// The share of the rows a text column may have as values and still only sort them into a few
// kinds (one in four): more values name things the rows are of.
constexpr int64_t kRowsPerKind = 4;
// Fewer rows say too little of a series.
constexpr int64_t kFewestDates = 6;

}  // namespace

bool RowsAreDates(const VTable& table) {
  if (table.rows < kFewestDates) return false;
  const auto dated = [&](const VColumn& column) {
    return !column.hidden && column.kind == "date" && column.distinct == table.rows &&
           column.filled == table.rows;
  };
  if (std::none_of(table.Columns().begin(), table.Columns().end(), dated)) return false;
  return std::all_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    if (column.hidden || column.kind != "text") return true;
    return column.distinct >= 0 && column.distinct * kRowsPerKind <= table.rows;
  });
}

bool NamesDatedRows(std::string_view said) {
  // A series of hours or of readings is counted by them as well as by its days.
  static const RE2 kReadings(R"((?:hour|minute|date|reading|measurement)s?)");
  return PeriodNoun(said) || RE2::FullMatch(said, kReadings);
}

}  // namespace ks::answer::internal
