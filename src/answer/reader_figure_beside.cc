// "How many goals were there after the 04/05 season", "how many points were there before the
// Lisbon leg": a figure added up over every row on one side of the one row a value names, in the
// file's order. Only where the value is said with the name of its column, a column of seasons,
// rounds or legs that follow one another; over a loaded file's rows, with no year, date or place
// column that would order them otherwise; and only for a value that stands on one row.
#include <re2/re2.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "answer/reader_standings.h"
#include "answer/vocab.h"
#include "base/strings.h"
#include "plugin/records.h"

namespace ks::answer::internal {
namespace {

// True when the reading adds up one figure of the rows and does nothing else with them.
bool SumsOneFigureOnly(const Road& road, const VTable& table) {
  static const RE2 kHowMany(R"(^\s*how\s+(?:many|much)\b)");
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  if (!RE2::PartialMatch(road.lowered, kHowMany) || choices.measures.size() != 1 ||
      !out.shortcut.empty() || !choices.chart.empty() || choices.compare || choices.top ||
      choices.sort || choices.period || choices.having || choices.row_place ||
      !choices.groupings.empty() || !choices.columns.empty() || out.wants_share ||
      out.wants_change || out.wants_trend || !choices.share_of.empty()) {
    return false;
  }
  const Measure& measure = choices.measures.front();
  const VColumn* figure = table.Column(measure.column);
  return measure.agg == "sum" && measure.per.empty() && measure.over.empty() && figure != nullptr &&
         figure->kind == "number";
}

// True when the column's name says a time or a step in a sequence ("Season", "Round", "Leg"),
// whose rows follow one another: "after the 04/05 season" then means the seasons that came
// later. "After Relay" over a tally of events says no such order.
bool NamesSteps(const VColumn& column) {
  static const RE2 kSteps(
      R"(\b(?:season|seasons|year|years|date|week|round|leg|stage|edition|episode|term)\b)");
  return RE2::PartialMatch(Words(column.name), kSteps) ||
         RE2::PartialMatch(LowerKeepOffsets(column.chat), kSteps);
}

// True when the value is said at `at` with its column's name next to it: "the 04/05 season",
// "season 04/05".
bool SaidWithItsName(const Road& road, const VColumn& column, std::string_view value, size_t at) {
  if (road.lowered.compare(at, 4, "the ") == 0) at += 4;
  const std::string said_value = LowerKeepOffsets(value);
  for (const std::string& name : {LowerKeepOffsets(column.chat), Words(column.name)}) {
    if (name.empty()) continue;
    if (SaidAt(road, at, said_value) && road.lowered.compare(at + said_value.size(), 1, " ") == 0 &&
        SaidAt(road, at + said_value.size() + 1, name)) {
      return true;
    }
    if (SaidAt(road, at, name) && road.lowered.compare(at + name.size(), 1, " ") == 0 &&
        SaidAt(road, at + name.size() + 1, said_value)) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool ReadFigureBeside(Road& road, const VTable& table, std::string_view place, size_t words_start,
                      size_t words_end, size_t named_at) {
  Choices& choices = road.out.choices;
  const Filter& named = choices.filters[named_at];
  const VColumn* column = table.Column(named.column);
  if ((place != "after" && place != "before") || column == nullptr || column->kind != "text" ||
      named.from != "user" || named.op != "=" || named.values.size() != 1 ||
      !named.values.front().is_string() || !SumsOneFigureOnly(road, table) ||
      !NamesSteps(*column) ||
      !SaidWithItsName(road, *column, named.values.front().get<std::string>(), words_end) ||
      TimeColumn(table) != nullptr || PlaceColumn(table) != nullptr ||
      road.vocab.kind != plugin::kKindFile || road.vocab.dialect.engine != "duckdb" ||
      !table.view_sql.empty() || table.Column("rowid") != nullptr) {
    return false;
  }
  // Any other condition said might be meant of the named row as well as of the rows beside it.
  for (size_t index = 0; index < choices.filters.size(); ++index) {
    if (index != named_at && choices.filters[index].from == "user") return false;
  }
  const std::string value = named.values.front().get<std::string>();
  const std::optional<Filter> totals_left_out = TotalRowsLeftOut(table, value);
  if (!totals_left_out || !OneRowPerValue(table, *column) || ColumnsHolding(table, value) != 1) {
    return false;
  }
  const std::string column_name = column->name;
  choices.filters.erase(choices.filters.begin() + static_cast<std::ptrdiff_t>(named_at));
  choices.output = "number";
  choices.output_from = "user";
  choices.row_place = RowPlace{
      .place = StrCat("rows_", place), .column = column_name, .value = value, .from = "user"};
  road.Take(words_start, words_end);
  LeaveOutTotalRows(road, *totals_left_out);
  road.out.hints.push_back(StrCat(choices.measures.front().column, " is added up over the rows ",
                                  place, " the one of ", value, " in the file"));
  return true;
}

}  // namespace ks::answer::internal
