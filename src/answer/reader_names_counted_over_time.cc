#include "answer/reader_names_counted_over_time.h"

#include <re2/re2.h>

#include "answer/check.h"

namespace ks::answer::internal {
namespace {

// The column that says what each row is where the rows are held year by year: the first
// visible column after the year numbers leading the table (the competition of an athlete's
// results by year), never one after a column of other things (the country of a city visited,
// the builder of a numbered locomotive); null when there is none, or the table keeps dates,
// whose rows are the day's events of those named (the orders of a customer).
const VColumn* FirstAfterYears(const VTable& table) {
  const VColumn* first = nullptr;
  for (const VColumn& column : table.Columns()) {
    if (column.hidden) continue;
    if (column.kind == "date") return nullptr;
    if (first == nullptr && !YearNumber(column)) first = &column;
  }
  return first;
}

}  // namespace

void NoteNamesCountedOverTime(Road& road, const VTable* table) {
  static const RE2 kDifferent(R"(\b(?:different|distinct|unique|separate|individual)\b)");
  Parsed& out = road.out;
  const Choices& choices = out.choices;
  if (table == nullptr || !out.rows_named_by.empty() || choices.measures.size() != 1 ||
      !choices.groupings.empty() || choices.top || choices.having || choices.compare ||
      RE2::PartialMatch(road.lowered, kDifferent)) {
    return;
  }
  const Measure& measure = choices.measures.front();
  const VColumn* column = table->Column(measure.column);
  if (measure.agg != "count_distinct" || !measure.grain.empty() || column == nullptr ||
      column != FirstAfterYears(*table) || column->personal || !NamesRepeat(*table, *column) ||
      !KeptOverTime(*table) || RepeatsPeriodByPeriod(*table, *column)) {
    return;
  }
  out.rows_named_by = column->name;
}

}  // namespace ks::answer::internal
