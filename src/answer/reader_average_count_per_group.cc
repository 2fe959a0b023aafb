// "What was the average number of titles for each year", "the average number of wins per
// season": the rows counted for each value of a column, averaged over its values, is the number
// of rows divided by the number of different values. Read so only over all the rows, where each
// counted row is one thing (rows counted, or a column of one row per value counted), every row
// holds a value of the column grouped by (a row of no year would be counted and stand in no
// year), and the column was said right after "each", "per" or "every". Periods of a date are
// read by ReadPeriodAverage.
#include "answer/reader_average_count_per_group.h"

#include <re2/re2.h>

#include <string>

#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True when the measure counts one thing a row: the rows themselves, or the different values of
// a column holding a value on every row, each on one row.
bool CountsOneThingARow(const Measure& measure, const VTable& table) {
  if (measure.agg == "count" && measure.column == "*") return true;
  if (measure.agg != "count_distinct") return false;
  const VColumn* counted = table.Column(measure.column);
  return counted != nullptr && counted->distinct == table.rows && counted->filled == table.rows;
}

}  // namespace

void ReadAverageCountPerGroup(Road& road, const VTable* table) {
  Choices& choices = road.out.choices;
  // Under a condition the division would leave out each value none of whose rows is kept (a
  // season of no wins, of "wins per season"), so only all the rows are averaged.
  if (table == nullptr || table->rows <= 0 || choices.measures.size() != 1 ||
      choices.groupings.size() != 1 || choices.top || !choices.groupings.front().grain.empty() ||
      !choices.filters.empty() || choices.period || choices.compare) {
    return;
  }
  Measure& measure = choices.measures.front();
  if (!measure.per.empty() || !measure.over.empty() || !measure.grain.empty() ||
      !measure.pair.empty() || measure.measure_id != 0 || !CountsOneThingARow(measure, *table)) {
    return;
  }
  const std::string grouped = choices.groupings.front().column;
  const VColumn* column = table->Column(grouped);
  if (column == nullptr || column->filled != table->rows) return;
  // Group 1: the average word; 2: "each" or "per" and what each one is.
  static const RE2 kAverage(
      R"(\b(average|mean|avg)\s+number\s+of\s+(?:the\s+)?[a-z]+(?:\s+[a-z]+)??\s+)"
      R"(((?:for\s+each|for\s+every|each|every|per|a)\s+[a-z]))");
  re2::StringPiece average, each;
  if (!RE2::PartialMatch(road.lowered, kAverage, &average, &each) || !road.Free(average)) return;
  // The grouping was read from these words: its column's term, or the grain they say ("each
  // year" over a column of year numbers).
  const size_t each_at = road.OffsetOf(each);
  const auto within = [&](size_t at) { return at >= each_at && at < each_at + each.size(); };
  const auto said = road.out.group_at.find(grouped);
  const bool from_term = said != road.out.group_at.end() && within(said->second);
  const bool from_grain =
      !road.grain.empty() && road.grain_end > road.grain_at && within(road.grain_at);
  if (!from_term && !from_grain) return;
  road.Take(average);
  choices.groupings.clear();
  road.out.group_at.erase(grouped);
  measure.per = grouped;
  measure.name.clear();
  choices.output = "number";
  choices.output_from = "user";
  road.out.wants_trend = false;
  road.out.hints.push_back(StrCat("the average for each ", grouped,
                                  " is the number counted divided by the number of different ",
                                  grouped, " values"));
}

}  // namespace ks::answer::internal
