// The sentences and names every shaper shares: the period phrase, the supporting sentence of
// filters, signed figures and the names of chart axes.
#include <absl/strings/str_format.h>

#include "answer/figure_names.h"
#include "answer/how.h"
#include "answer/shape.h"
#include "answer/shape_steps.h"
#include "base/strings.h"

namespace ks::answer {

std::string InPeriod(const Choices& choices) {
  if (!choices.period) {
    // A month of every year is said as a period is ("in July").
    for (const Filter& filter : choices.filters) {
      if (const std::optional<std::string> month = MonthKept(filter)) return " in " + *month;
      if (const std::optional<std::string> days = WeekdaysKept(filter)) return " on " + *days;
      if (const std::optional<std::string> day = DayOfYearKept(filter)) return " on " + *day;
    }
    return "";
  }
  std::string label = choices.period->label;
  // A label opened by an ordinary word is said in lower case inside a sentence ("in the last
  // 30 days"); a month or a named year keeps its capital.
  for (std::string_view opening :
       {"Calendar year", "The ", "This ", "Last ", "Next ", "Past ", "Previous ", "Current "}) {
    if (label.starts_with(opening)) label = LowerFirst(label);
  }
  if (label.starts_with("From ") || label.starts_with("Before ")) return " " + LowerFirst(label);
  return " in " + label;
}

std::string Signed(const Unit& unit, double value, const RegionFacts& region) {
  if (value < 0) return "\u2212" + unit.Short(-value, region);
  return "+" + unit.Short(value, region);
}

std::string SupportingFilters(const Choices& choices, const VTable& table) {
  std::string out = "From " + table.label;
  if (!choices.filters.empty()) {
    std::vector<std::string> texts;
    for (const Filter& filter : choices.filters) texts.push_back(FilterText(&table, filter));
    StrAppend(&out, ", where ", JoinOr(texts, "and"));
  }
  if (!choices.period && choices.date_column.empty()) out += ", all dates";
  return out + ".";
}

std::string KeyName(const Key& key, const VTable& table) {
  if (key.grain == "fy") return "Financial year";
  if (key.grain == "month_of_year") return "Month";
  if (!key.grain.empty()) return UpperFirst(key.grain);
  return UpperFirst(ChatOf(&table, key.column));
}

void NameAxes(Chart& chart, const Choices& choices, const Query& query, const VTable& table,
              const RegionFacts& region) {
  static constexpr std::string_view kNamed[] = {"bars",        "grouped_bars", "line",
                                                "change_bars", "dots",         "waterfall"};
  if (choices.measures.empty() ||
      std::find(std::begin(kNamed), std::end(kNamed), chart.type) == std::end(kNamed)) {
    return;
  }
  const Measure& measure = choices.measures.front();
  if (chart.unit.kind == "percent" && UnitOf(measure, region).kind != "percent") {
    chart.value_label = "Share of " + LowerFirst(measure.name);
  } else if (chart.type == "change_bars") {
    chart.value_label = "Change in " + LowerFirst(measure.name);
  } else {
    chart.value_label = measure.name;
  }
  if (!query.keys.empty()) chart.category_label = KeyName(query.keys.front(), table);
}

}  // namespace ks::answer
