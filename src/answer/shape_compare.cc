// Comparisons of two periods: rows paired by their keys, with current and previous figures.
// Grouped answers get a waterfall (or change bars past twelve groups) for an additive change,
// else a leader sentence over dots; a single figure gets two tiles.
#include <absl/strings/str_format.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "answer/figure_names.h"
#include "answer/shape.h"
#include "answer/shape_steps.h"
#include "base/strings.h"

namespace ks::answer {
namespace {

constexpr int kFigureDecimals = 6;
constexpr int kPercentDecimals = 2;
constexpr size_t kMostWaterfallRows = 12;

// The first measure's change between the two periods.
struct Change {
  double current = 0;
  double previous = 0;
  double difference = 0;
  std::optional<double> percent;  // none when the previous figure is missing or zero
};

Change ChangeOf(const PivotRow& row) {
  Change change;
  change.current = FirstOf(row.cur);
  change.previous = FirstOf(row.prev);
  change.difference = change.current - change.previous;
  const bool has_previous = !row.prev.empty() && row.prev.front().has_value();
  if (has_previous && *row.prev.front() != 0) {
    change.percent = 100 * change.difference / std::fabs(*row.prev.front());
  }
  return change;
}

// pct without its leading sign: the verb carries the direction.
std::string Magnitude(double percent) {
  std::string text = Pct(percent);
  if (text.starts_with("+")) return text.substr(1);
  if (text.starts_with("\u2212")) return text.substr(std::string_view("\u2212").size());
  return text;
}

Unit PercentUnit() {
  return Unit{.kind = "percent", .currency = "", .style = "indian", .decimals = 1};
}

AnswerTable CompareTable(const Shaped& shaped, const ShapeInput& in,
                         const std::vector<PivotRow>& rows, const std::string& current_label,
                         const std::string& compare_label) {
  const Measure& measure = in.choices.measures.front();
  const Unit& unit = FirstUnit(shaped);
  AnswerTable table = BaseTable(in.choices, in.query, rows, shaped.units, in.table);
  const size_t first_measure = in.query.keys.size();
  if (first_measure < table.columns.size() && table.columns[first_measure].role == "measure") {
    table.columns[first_measure].label = StrCat(measure.name, " \u00B7 ", current_label);
  }
  table.columns.push_back(TableColumn{.name = "previous",
                                      .label = StrCat(measure.name, " \u00B7 ", compare_label),
                                      .role = "previous",
                                      .unit = unit});
  table.columns.push_back(
      TableColumn{.name = "change", .label = "Change", .role = "change", .unit = unit});
  table.columns.push_back(TableColumn{
      .name = "change_pct", .label = "Change %", .role = "change_pct", .unit = PercentUnit()});
  for (size_t i = 0; i < rows.size(); ++i) {
    const Change change = ChangeOf(rows[i]);
    std::vector<nlohmann::json>& cells = table.rows[i];
    cells.push_back(
        RoundedCell(rows[i].prev.empty() ? std::nullopt : rows[i].prev.front(), kFigureDecimals));
    cells.push_back(Round(kFigureDecimals, change.difference));
    cells.push_back(RoundedCell(change.percent, kPercentDecimals));
  }
  return table;
}

void ShapeSingle(Shaped& shaped, const ShapeInput& in, const PivotRow& row,
                 const std::string& current_label, const std::string& compare_label) {
  const Measure& measure = in.choices.measures.front();
  const Unit& unit = FirstUnit(shaped);
  const RegionFacts& region = in.calendar.region;
  const Change change = ChangeOf(row);
  const std::string tone = change.difference < 0 ? "down" : "up";
  const std::string current_text = unit.Short(change.current, region);
  const std::string previous_text = unit.Short(change.previous, region);
  if (change.percent && change.difference != 0) {
    shaped.headline =
        absl::StrFormat("%s %s %s in %s to %s, from %s in %s.", measure.name,
                        change.difference < 0 ? "fell" : "grew", Magnitude(*change.percent),
                        current_label, current_text, previous_text, compare_label);
  } else {
    shaped.headline = absl::StrFormat("%s was %s in %s and %s in %s.", measure.name, current_text,
                                      current_label, previous_text, compare_label);
  }
  shaped.supporting = SupportingFilters(in.choices, in.table);

  Chart chart;
  chart.type = "tiles";
  chart.title = measure.name;
  chart.unit = unit;
  chart.highlight = -1;
  const std::optional<double> current = row.cur.empty() ? std::nullopt : row.cur.front();
  const std::optional<double> previous = row.prev.empty() ? std::nullopt : row.prev.front();
  chart.tiles.push_back(Tile{.label = current_label,
                             .value = current,
                             .text = current_text,
                             .delta = change.percent ? Pct(*change.percent) : "",
                             .tone = tone,
                             .unit = unit});
  chart.tiles.push_back(Tile{.label = compare_label,
                             .value = previous,
                             .text = previous_text,
                             .delta = "",
                             .tone = "",
                             .unit = unit});
  shaped.chart = std::move(chart);
  shaped.summary_chips.push_back(SummaryChip{
      .label = "Change", .value = Signed(unit, change.difference, region), .tone = tone});
  if (change.percent) {
    shaped.summary_chips.push_back(
        SummaryChip{.label = "Change %", .value = Pct(*change.percent), .tone = tone});
  }
}

void ShapeGrouped(Shaped& shaped, const ShapeInput& in, const std::vector<PivotRow>& rows,
                  AnswerTable table, const std::string& current_label,
                  const std::string& compare_label) {
  const Choices& choices = in.choices;
  const Measure& measure = choices.measures.front();
  const Unit& unit = FirstUnit(shaped);
  const RegionFacts& region = in.calendar.region;

  // Order a copy: the dispatcher's rows keep the query order.
  std::vector<size_t> order(rows.size());
  std::iota(order.begin(), order.end(), 0);
  std::vector<Change> changes;
  for (const PivotRow& row : rows) changes.push_back(ChangeOf(row));
  const bool change_output = choices.output == "change";
  const bool falls_first = change_output && choices.top && choices.top->asc;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (falls_first) return changes[a].difference < changes[b].difference;
    if (change_output) return std::fabs(changes[a].difference) > std::fabs(changes[b].difference);
    return changes[a].current > changes[b].current;
  });
  if (choices.top && static_cast<size_t>(std::max(choices.top->n, 0)) < order.size()) {
    order.resize(static_cast<size_t>(std::max(choices.top->n, 0)));
  }
  std::vector<PivotRow> kept;
  std::vector<std::vector<nlohmann::json>> kept_cells;
  for (size_t index : order) {
    kept.push_back(rows[index]);
    kept_cells.push_back(std::move(table.rows[index]));
  }
  table.rows = std::move(kept_cells);
  AddTotals(table, choices, kept, true);
  shaped.table = std::move(table);

  double previous_total = 0;
  double current_total = 0;
  std::optional<size_t> best;
  std::optional<size_t> worst;
  for (size_t i = 0; i < kept.size(); ++i) {
    const Change& change = changes[order[i]];
    previous_total += change.previous;
    current_total += change.current;
    if (!change.percent) continue;
    if (!best || *change.percent > *changes[order[*best]].percent) best = i;
    if (!worst || *change.percent < *changes[order[*worst]].percent) worst = i;
  }
  const double total_change = current_total - previous_total;
  if (best) {
    const std::vector<SummaryChip> chips =
        ChangeChips(RowLabel(kept[*best]), RowLabel(kept[*worst]), *best == *worst,
                    *changes[order[*best]].percent, *changes[order[*worst]].percent);
    shaped.summary_chips.insert(shaped.summary_chips.end(), chips.begin(), chips.end());
  }
  const std::string total_pct =
      previous_total != 0 ? Pct(100 * total_change / std::fabs(previous_total)) : "";

  Chart chart;
  chart.unit = unit;
  const Change& lead = changes[order.front()];
  if (change_output && Additive(measure)) {
    shaped.headline =
        absl::StrFormat("%s %s by %s from %s to %s; %s moved it most (%s).", measure.name,
                        total_change < 0 ? "fell" : "rose",
                        unit.Short(std::fabs(total_change), region), compare_label, current_label,
                        RowLabel(kept.front()), Signed(unit, lead.difference, region));
    if (previous_total != 0) {
      shaped.supporting = absl::StrFormat(
          "%s in %s against %s in %s (%s).", unit.Short(current_total, region), current_label,
          unit.Short(previous_total, region), compare_label, total_pct);
    }
    chart.title = "What moved " + LowerFirst(measure.name);
    chart.highlight = 1;
    if (kept.size() > kMostWaterfallRows) {
      chart.type = "change_bars";
      Series series{.name = "Change", .values = {}};
      for (size_t i = 0; i < kept.size(); ++i) {
        chart.categories.push_back(RowLabel(kept[i]));
        series.values.push_back(changes[order[i]].difference);
      }
      chart.series.push_back(std::move(series));
    } else {
      chart.type = "waterfall";
      chart.steps.push_back(Step{.label = compare_label, .value = previous_total, .kind = "start"});
      for (size_t i = 0; i < kept.size(); ++i) {
        const double difference = changes[order[i]].difference;
        chart.steps.push_back(Step{.label = RowLabel(kept[i]),
                                   .value = Round(kFigureDecimals, difference),
                                   .kind = difference < 0 ? "down" : "up"});
      }
      chart.steps.push_back(Step{.label = current_label, .value = current_total, .kind = "end"});
    }
  } else {
    shaped.headline = absl::StrFormat("%s led %s with %s", RowLabel(kept.front()), current_label,
                                      unit.Short(lead.current, region));
    if (lead.percent) {
      shaped.headline += absl::StrFormat(", %s %s on %s", lead.difference < 0 ? "down" : "up",
                                         Magnitude(*lead.percent), compare_label);
    }
    shaped.headline += ".";
    if (previous_total != 0 && Additive(measure)) {
      shaped.supporting =
          absl::StrFormat("In all, %s against %s (%s).", unit.Short(current_total, region),
                          unit.Short(previous_total, region), total_pct);
    }
    chart.type = "dots";
    chart.title = StrCat(measure.name, ": ", compare_label, " \u2192 ", current_label);
    chart.highlight = 0;
    for (const PivotRow& row : kept) {
      chart.dots.push_back(Dot{.label = RowLabel(row),
                               .start = row.prev.empty() ? std::nullopt : row.prev.front(),
                               .end = row.cur.empty() ? std::nullopt : row.cur.front()});
    }
  }
  shaped.chart = std::move(chart);
}

}  // namespace

std::vector<SummaryChip> ChangeChips(const std::string& best, const std::string& worst,
                                     bool same_row, double best_pct, double worst_pct) {
  std::vector<SummaryChip> out;
  if (same_row) {
    if (best_pct > 0) {
      out.push_back({best + " grew", Pct(best_pct), "up"});
    } else if (best_pct < 0) {
      out.push_back({best + " fell", Pct(best_pct), "down"});
    } else {
      out.push_back({best + " held steady", Pct(best_pct), "neutral"});
    }
    return out;
  }
  if (best_pct > 0) {
    out.push_back({best + " grew fastest", Pct(best_pct), "up"});
  } else if (best_pct < 0) {
    out.push_back({best + " fell least", Pct(best_pct), "down"});
  } else {
    out.push_back({best + " held steady", Pct(best_pct), "neutral"});
  }
  if (worst_pct < 0) {
    out.push_back({worst + (best_pct < 0 ? " fell most" : " slipped"), Pct(worst_pct), "down"});
  }
  return out;
}

void ShapeCompare(Shaped& shaped, const ShapeInput& in, const std::vector<PivotRow>& rows) {
  const std::string current_label = in.choices.period ? in.choices.period->label : "";
  const std::string compare_label = in.choices.compare ? in.choices.compare->label : "";
  AnswerTable table = CompareTable(shaped, in, rows, current_label, compare_label);
  if (in.query.keys.empty()) {
    shaped.table = std::move(table);
    ShapeSingle(shaped, in, rows.front(), current_label, compare_label);
    return;
  }
  ShapeGrouped(shaped, in, rows, std::move(table), current_label, compare_label);
}

}  // namespace ks::answer
