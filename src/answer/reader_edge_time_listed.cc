// "What is the first year on the table", "which is the last date listed": the edge of a column of
// times said with the list itself. The top row and the earliest time may differ (a table of
// seasons newest first); where they do, people mean the time, so the earliest (or latest) value
// of the column is read over all rows. "At the top of the table" names the row and is left to
// the file's order.
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True when a column holds times by its kind: a date, or a number of years.
bool TimeByKind(const VColumn& column) { return column.kind == "date" || YearNumber(column); }

// The one visible time column whose name (or its plural) is `words`; null when none or several.
const VColumn* TimeColumnCalled(const VTable& table, const std::string& words) {
  const std::string singular = Singular(words);
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    if (column.hidden || column.personal || !TimeByKind(column)) return false;
    for (const std::string& name : {column.chat, column.words}) {
      const std::string said = LowerKeepOffsets(name);
      if (!said.empty() && (said == words || said == singular)) return true;
    }
    return false;
  });
}

// True when the reading's period was read from the place words at [start, end): "the last year
// on the chart" says the table's own years, not the year before today.
bool PeriodOfPlaceWords(const Road& road, size_t start, size_t end) {
  const std::optional<Period>& period = road.out.choices.period;
  if (!period || period->phrase.empty()) return false;
  const std::string phrase = LowerKeepOffsets(period->phrase);
  const size_t at = road.lowered.find(phrase);
  return at != std::string::npos && at + phrase.size() > start && at < end;
}

// Lets go of the period the place words were read as, and of the notes and hints about it.
void DropPeriod(Road& road) {
  const std::string quoted = StrCat("“", road.out.choices.period->phrase, "”");
  const auto about_period = [&](const std::string& text) {
    return text.find(quoted) != std::string::npos;
  };
  std::erase_if(road.out.choices.notes, about_period);
  std::erase_if(road.out.hints, about_period);
  road.out.choices.period.reset();
}

// True when the reading so far asks for nothing but cells, perhaps grouped by the time named:
// no figure, condition, period (but one `period_of_place` read from the place words) or ranking
// of its own.
bool NothingElseRead(const Road& road, const VColumn& time, bool period_of_place) {
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  for (const Grouping& grouping : choices.groupings) {
    if (grouping.column != time.name) return false;
  }
  const bool user_filter = std::any_of(choices.filters.begin(), choices.filters.end(),
                                       [](const Filter& filter) { return filter.from == "user"; });
  return out.shortcut.empty() && choices.measures.empty() && !user_filter &&
         (!choices.period || period_of_place) &&
         (choices.columns.empty() ||
          (choices.columns.size() == 1 && choices.columns.front() == time.name)) &&
         choices.chart.empty() && !choices.compare && !choices.top && !choices.sort &&
         !choices.row_place && !choices.having && !out.wants_share && !out.wants_change &&
         choices.share_of.empty();
}

}  // namespace

bool ReadEdgeTimeOnList(Road& road, const VTable& table, size_t start, size_t end) {
  static const RE2 kPlaced(
      R"(^(first|last)\s+([a-z][a-z ]*?)\s+)"
      R"((?:(?:on|in)\s+(?:the|this)\s+(?:table|list|chart|page)|listed|shown|mentioned)\s*$)");
  std::string edge;
  std::string named;
  if (end > road.lowered.size() ||
      !RE2::FullMatch(std::string_view(road.lowered).substr(start, end - start), kPlaced, &edge,
                      &named)) {
    return false;
  }
  const VColumn* time = TimeColumnCalled(table, named);
  const bool period_of_place = PeriodOfPlaceWords(road, start, end);
  if (time == nullptr || !NothingElseRead(road, *time, period_of_place)) return false;
  if (period_of_place) DropPeriod(road);
  const bool earliest = edge == "first";
  Choices& choices = road.out.choices;
  choices.groupings.clear();
  choices.columns.clear();
  choices.date_column.clear();
  choices.date_column_from.clear();
  choices.measures = {Measure{
      .name = time->name, .column = time->name, .agg = earliest ? "min" : "max", .from = "user"}};
  choices.output = "number";
  choices.output_from = "user";
  road.out.group_at.clear();
  road.out.wants_rank = false;
  road.out.wants_trend = false;
  road.grain.clear();
  // The time named is the column's, no grain of a period the table lacks.
  if (road.period_unplaced) {
    road.period_unplaced = false;
    std::erase_if(road.out.hints, [](const std::string& hint) {
      return hint.find("” is a time grain, but ") != std::string::npos;
    });
  }
  road.Take(start, end);
  road.edge_time_asked = true;
  road.out.hints.push_back(
      StrCat("the ", earliest ? "earliest " : "latest ", time->name, " over all rows"));
  return true;
}

}  // namespace ks::answer::internal
