// Look-ups: a question about one row ("what is the capital of Norway", "who won in 2004") picks
// its rows by an exact value and shows one column of them. A wrong row shown with confidence is
// worse than no answer, so every doubt leaves the reading as it was.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True when the reading asks for something beyond the cells of the picked rows.
bool AsksForMore(const Road& road) {
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  return !out.shortcut.empty() || !choices.measures.empty() || !choices.chart.empty() ||
         choices.period || choices.compare || choices.top || out.wants_rank || out.wants_share ||
         out.wants_change || out.wants_trend || out.wants_list || !choices.share_of.empty();
}

}  // namespace

const VColumn* AskedColumn(const Road& road, const VTable& table) {
  std::vector<const VColumn*> asked;
  for (const Grouping& grouping : road.out.choices.groupings) {
    asked.push_back(grouping.grain.empty() ? table.Column(grouping.column) : nullptr);
  }
  asked.insert(asked.end(), road.identifiers_named.begin(), road.identifiers_named.end());
  asked.insert(asked.end(), road.noun_columns.begin(), road.noun_columns.end());
  const Choices& choices = road.out.choices;
  if (asked.empty() && choices.date_column_from == "user" && !choices.period) {
    // "what was the end date of the Season of Belonging": a date named with no period to bound
    // is the date asked for.
    asked.push_back(table.Column(choices.date_column));
  }
  return asked.size() == 1 ? asked.front() : nullptr;
}

namespace {

// True for a comparison a number column may be filtered by.
bool NumberComparison(std::string_view op) {
  return op == "=" || op == "<" || op == "<=" || op == ">" || op == ">=" || op == "between";
}

// True when the filters pick rows by exact text values and number comparisons only, none is on
// the asked column, and the rows picked are certain: a text value or a year names one row, or
// the asked column holds one row per value ("which river ...", listed whichever rows match).
bool PicksRows(const VTable& table, const std::vector<Filter>& filters, const VColumn& asked) {
  if (filters.empty()) return false;
  bool picks = false;
  for (const Filter& filter : filters) {
    const VColumn* column = table.Column(filter.column);
    if (filter.from != "user" || column == nullptr || EqualFold(filter.column, asked.name)) {
      return false;
    }
    if (column->kind == "text") {
      if (filter.op != "=" || filter.values.size() != 1) return false;
      const nlohmann::json& value = filter.values.front();
      // A cell text that two columns hold may mean either.
      if (!value.is_string() || ColumnsHolding(table, value.get<std::string>()) != 1) {
        return false;
      }
      picks = picks || OneRowPerValue(table, *column);
    } else if (column->kind == "number" && NumberComparison(filter.op)) {
      // A year read from the question ("in 2004") names the row of that year.
      picks = picks || (filter.op == "=" && YearNumber(*column));
    } else {
      return false;
    }
  }
  return picks || OneRowPerValue(table, asked);
}

}  // namespace

int ColumnsHolding(const VTable& table, const std::string& value) {
  int holding = 0;
  for (const VColumn& column : table.Columns()) {
    if (column.kind != "text" || (column.personal && !column.looked_up)) continue;
    const auto same = [&](const std::string& sample) { return EqualFold(sample, value); };
    if (std::any_of(column.samples.begin(), column.samples.end(), same)) ++holding;
  }
  return holding;
}

bool OneRowPerValue(const VTable& table, const VColumn& column) {
  // The cells looked up for the question are all the reading can name of their column.
  if (column.looked_up) return column.kind == "text" && column.one_row_each;
  return column.kind == "text" && table.rows > 0 && !column.samples.empty() &&
         static_cast<int64_t>(column.samples.size()) == table.rows;
}

void ReadLookup(Road& road, const VTable* table) {
  if (table == nullptr || AsksForMore(road)) return;
  Choices& choices = road.out.choices;
  const VColumn* asked = AskedColumn(road, *table);
  if (asked == nullptr || asked->personal) return;
  if (!PicksRows(*table, choices.filters, *asked) && !OneValueOfRows(road, *table, *asked)) return;
  choices.groupings.clear();
  road.out.group_at.clear();
  road.identifiers_named.clear();
  road.noun_columns.clear();
  choices.columns = {asked->name};
  if (EqualFold(choices.date_column, asked->name)) {
    choices.date_column.clear();
    choices.date_column_from.clear();
  }
  choices.output = "list";
  choices.output_from = "user";
  road.out.hints.push_back(StrCat(asked->name, " is shown for the rows the values pick"));
  TakeVerbOfLookUp(road);
}

}  // namespace ks::answer::internal
