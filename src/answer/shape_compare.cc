// Comparisons of two periods: rows paired by their keys, with current and previous figures.
// Grouped answers get a waterfall (or change bars past twelve groups) for an additive change,
// else a leader sentence over dots; a single figure gets two tiles, and opens with the period
// above when the question asked which of the two it is.
#include <absl/strings/str_format.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "answer/ascii.h"
#include "answer/figure_names.h"
#include "answer/shape.h"
#include "answer/shape_steps.h"
#include "base/strings.h"
#include "base/text.h"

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

// The two period labels every sentence names.
struct Periods {
  std::string current;
  std::string compare;
};

AnswerTable CompareTable(const Shaped& shaped, const ShapeInput& in,
                         const std::vector<PivotRow>& rows, const Periods& periods) {
  const Measure& measure = in.choices.measures.front();
  const Unit& unit = FirstUnit(shaped);
  AnswerTable table = BaseTable(in.choices, in.query, rows, shaped.units, in.table);
  const size_t first_measure = in.query.keys.size();
  if (first_measure < table.columns.size() && table.columns[first_measure].role == "measure") {
    table.columns[first_measure].label = StrCat(measure.name, " \u00B7 ", periods.current);
  }
  table.columns.push_back(TableColumn{.name = "previous",
                                      .label = StrCat(measure.name, " \u00B7 ", periods.compare),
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
                 const Periods& periods) {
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
                        periods.current, current_text, previous_text, periods.compare);
  } else {
    shaped.headline = absl::StrFormat("%s was %s in %s and %s in %s.", measure.name, current_text,
                                      periods.current, previous_text, periods.compare);
  }
  shaped.supporting = SupportingFilters(in.choices, in.table);

  Chart chart;
  chart.type = "tiles";
  chart.title = measure.name;
  chart.unit = unit;
  chart.highlight = -1;
  const std::optional<double> current = row.cur.empty() ? std::nullopt : row.cur.front();
  const std::optional<double> previous = row.prev.empty() ? std::nullopt : row.prev.front();
  chart.tiles.push_back(Tile{.label = periods.current,
                             .value = current,
                             .text = current_text,
                             .delta = change.percent ? Pct(*change.percent) : "",
                             .tone = tone,
                             .unit = unit});
  chart.tiles.push_back(Tile{.label = periods.compare,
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

// The grouped rows kept after ordering and the top-N cut, with their changes and totals.
struct Kept {
  std::vector<PivotRow> rows;
  std::vector<Change> changes;
  double previous_total = 0;
  double current_total = 0;

  double TotalChange() const { return current_total - previous_total; }
};

// Orders a copy of the rows (the dispatcher's keep the query order), cuts it to the top N and
// reorders the table rows the same way.
Kept KeepOrdered(const Choices& choices, const std::vector<PivotRow>& rows, AnswerTable& table) {
  std::vector<Change> changes;
  changes.reserve(rows.size());
  for (const PivotRow& row : rows) changes.push_back(ChangeOf(row));
  std::vector<size_t> order(rows.size());
  std::iota(order.begin(), order.end(), 0);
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
  Kept kept;
  std::vector<std::vector<nlohmann::json>> kept_cells;
  for (size_t index : order) {
    kept.rows.push_back(rows[index]);
    kept.changes.push_back(changes[index]);
    kept.previous_total += changes[index].previous;
    kept.current_total += changes[index].current;
    kept_cells.push_back(std::move(table.rows[index]));
  }
  table.rows = std::move(kept_cells);
  return kept;
}

// The chips of the biggest and smallest movers, when any row has a percentage change.
void MoverChips(Shaped& shaped, const Kept& kept) {
  std::optional<size_t> best;
  std::optional<size_t> worst;
  for (size_t i = 0; i < kept.rows.size(); ++i) {
    const std::optional<double>& percent = kept.changes[i].percent;
    if (!percent) continue;
    if (!best || *percent > *kept.changes[*best].percent) best = i;
    if (!worst || *percent < *kept.changes[*worst].percent) worst = i;
  }
  if (!best) return;
  const std::vector<SummaryChip> chips =
      ChangeChips(RowLabel(kept.rows[*best]), RowLabel(kept.rows[*worst]), *best == *worst,
                  *kept.changes[*best].percent, *kept.changes[*worst].percent);
  shaped.summary_chips.insert(shaped.summary_chips.end(), chips.begin(), chips.end());
}

std::string TotalPct(const Kept& kept) {
  return kept.previous_total != 0 ? Pct(100 * kept.TotalChange() / std::fabs(kept.previous_total))
                                  : "";
}

// An additive change: what moved the total, as a waterfall (change bars past twelve rows).
void Waterfall(Shaped& shaped, const ShapeInput& in, const Kept& kept, const Periods& periods) {
  const Measure& measure = in.choices.measures.front();
  const Unit& unit = FirstUnit(shaped);
  const RegionFacts& region = in.calendar.region;
  shaped.headline = absl::StrFormat("%s %s by %s from %s to %s; %s moved it most (%s).",
                                    measure.name, kept.TotalChange() < 0 ? "fell" : "rose",
                                    unit.Short(std::fabs(kept.TotalChange()), region),
                                    periods.compare, periods.current, RowLabel(kept.rows.front()),
                                    Signed(unit, kept.changes.front().difference, region));
  if (kept.previous_total != 0) {
    shaped.supporting = absl::StrFormat(
        "%s in %s against %s in %s (%s).", unit.Short(kept.current_total, region), periods.current,
        unit.Short(kept.previous_total, region), periods.compare, TotalPct(kept));
  }
  Chart chart;
  chart.title = "What moved " + LowerFirst(measure.name);
  chart.unit = unit;
  chart.highlight = 1;
  if (kept.rows.size() > kMostWaterfallRows) {
    chart.type = "change_bars";
    Series series{.name = "Change", .values = {}};
    for (size_t i = 0; i < kept.rows.size(); ++i) {
      chart.categories.push_back(RowLabel(kept.rows[i]));
      series.values.push_back(kept.changes[i].difference);
    }
    chart.series.push_back(std::move(series));
  } else {
    chart.type = "waterfall";
    chart.steps.push_back(
        Step{.label = periods.compare, .value = kept.previous_total, .kind = "start"});
    for (size_t i = 0; i < kept.rows.size(); ++i) {
      const double difference = kept.changes[i].difference;
      chart.steps.push_back(Step{.label = RowLabel(kept.rows[i]),
                                 .value = Round(kFigureDecimals, difference),
                                 .kind = difference < 0 ? "down" : "up"});
    }
    chart.steps.push_back(
        Step{.label = periods.current, .value = kept.current_total, .kind = "end"});
  }
  shaped.chart = std::move(chart);
}

// Any other grouped comparison: the leading row in a sentence, every row as a pair of dots.
void Leader(Shaped& shaped, const ShapeInput& in, const Kept& kept, const Periods& periods) {
  const Measure& measure = in.choices.measures.front();
  const Unit& unit = FirstUnit(shaped);
  const RegionFacts& region = in.calendar.region;
  const Change& lead = kept.changes.front();
  shaped.headline = absl::StrFormat("%s led %s with %s", RowLabel(kept.rows.front()),
                                    periods.current, unit.Short(lead.current, region));
  if (lead.percent) {
    shaped.headline += absl::StrFormat(", %s %s on %s", lead.difference < 0 ? "down" : "up",
                                       Magnitude(*lead.percent), periods.compare);
  }
  shaped.headline += ".";
  if (kept.previous_total != 0 && Additive(measure)) {
    shaped.supporting =
        absl::StrFormat("In all, %s against %s (%s).", unit.Short(kept.current_total, region),
                        unit.Short(kept.previous_total, region), TotalPct(kept));
  }
  Chart chart;
  chart.type = "dots";
  chart.title = StrCat(measure.name, ": ", periods.compare, " \u2192 ", periods.current);
  chart.unit = unit;
  chart.highlight = 0;
  for (const PivotRow& row : kept.rows) {
    chart.dots.push_back(Dot{.label = RowLabel(row),
                             .start = row.prev.empty() ? std::nullopt : row.prev.front(),
                             .end = row.cur.empty() ? std::nullopt : row.cur.front()});
  }
  shaped.chart = std::move(chart);
}

void ShapeGrouped(Shaped& shaped, const ShapeInput& in, const std::vector<PivotRow>& rows,
                  AnswerTable table, const Periods& periods) {
  const Kept kept = KeepOrdered(in.choices, rows, table);
  AddTotals(table, in.choices, kept.rows, true);
  shaped.table = std::move(table);
  MoverChips(shaped, kept);
  if (in.choices.output == "change" && Additive(in.choices.measures.front())) {
    Waterfall(shaped, in, kept, periods);
  } else {
    Leader(shaped, in, kept, periods);
  }
}

// True when some row has a figure in the period compared with.
bool AnyPrevious(const std::vector<PivotRow>& rows) {
  return std::any_of(rows.begin(), rows.end(), [](const PivotRow& row) {
    return std::any_of(row.prev.begin(), row.prev.end(),
                       [](const std::optional<double>& figure) { return figure.has_value(); });
  });
}

// True when the period compared with starts after the asked period (both dates readable).
bool ComparedIsLater(const Choices& choices) {
  if (!choices.period || !choices.compare) return false;
  const std::optional<DayRange> asked = PeriodDates(*choices.period);
  const std::optional<DayRange> compared = PeriodDates(*choices.compare);
  return asked && compared && compared->start > asked->start;
}

// The period compared with has no data at all: a change against it would be invented, so the
// asked period is shown on its own and the card says why.
void ShapeWithoutCompared(Shaped& shaped, const ShapeInput& in, const std::vector<PivotRow>& rows) {
  if (in.query.keys.empty()) {
    ShapeNumber(shaped, in, rows);
  } else {
    ShapeRanking(shaped, in, rows, std::nullopt);
  }
  const std::string compared = in.choices.compare ? in.choices.compare->label : "";
  if (compared.empty()) return;
  const std::string reason = absl::StrFormat("There is no data for %s to compare with.", compared);
  shaped.supporting = shaped.supporting.empty() ? reason : StrCat(reason, " ", shaped.supporting);
}

void ShapeInOrder(Shaped& shaped, const ShapeInput& in, const std::vector<PivotRow>& rows,
                  AnswerTable table, const Periods& periods);

// The period as the question said it, without the word it was said after ("2007" for "in
// 2007"); its label when nothing is left.
std::string PeriodSaid(const Period& period) {
  std::string_view said = TrimAsciiSpace(period.phrase);
  for (std::string_view lead : {"in ", "during ", "for ", "of "}) {
    if (said.size() > lead.size() && EqualFold(said.substr(0, lead.size()), lead)) {
      said = TrimAsciiSpace(said.substr(lead.size()));
      break;
    }
  }
  return said.empty() ? period.label : std::string(said);
}

// The asked period's figure and the compared one's, when the reading has two periods and the
// one row holds a figure for both; nullopt otherwise.
struct TwoFigures {
  double asked = 0;
  double compared = 0;
};

std::optional<TwoFigures> FiguresOfBothPeriods(const Choices& choices,
                                               const std::vector<PivotRow>& rows) {
  if (!choices.period || !choices.compare || rows.size() != 1 || rows.front().cur.empty() ||
      !rows.front().cur.front().has_value() || rows.front().prev.empty() ||
      !rows.front().prev.front().has_value()) {
    return std::nullopt;
  }
  return TwoFigures{.asked = *rows.front().cur.front(), .compared = *rows.front().prev.front()};
}

// Which of the two periods asked about has the higher figure (the lower for a bottom): the
// headline opens with it ("2007: ..."), or with "Neither" when the two are equal. A period
// without a figure leaves no winner, so nothing is answered.
void ShapeWhichPeriod(Shaped& shaped, const ShapeInput& in, const std::vector<PivotRow>& rows) {
  const Choices& choices = in.choices;
  const std::optional<TwoFigures> figures = FiguresOfBothPeriods(choices, rows);
  if (!figures) {
    ShapeNothing(shaped, in, rows);
    return;
  }
  const double asked = figures->asked;
  const double compared = figures->compared;
  const bool lower = choices.top->asc;
  const bool asked_wins = lower ? asked < compared : asked > compared;
  const std::string winner = asked == compared ? "Neither"
                             : asked_wins      ? PeriodSaid(*choices.period)
                                               : PeriodSaid(*choices.compare);
  const Unit& unit = FirstUnit(shaped);
  const RegionFacts& region = in.calendar.region;
  const std::string& figure = choices.measures.front().name;
  shaped.headline = absl::StrFormat("%s: %s was %s in %s and %s in %s.", winner, figure,
                                    unit.Short(asked, region), choices.period->label,
                                    unit.Short(compared, region), choices.compare->label);
  shaped.supporting = SupportingFilters(choices, in.table);
  shaped.value = asked_wins ? asked : compared;
  shaped.chart =
      TwoTiles(figure, unit, region, {choices.period->label, asked},
               {choices.compare->label, compared}, asked == compared ? -1 : (asked_wins ? 0 : 1));
  const Periods periods{.current = choices.period->label, .compare = choices.compare->label};
  shaped.table = CompareTable(shaped, in, rows, periods);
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

namespace {

// How far apart one figure is over the two periods, the asked one (named first) less the one
// compared with: "Revenue was $33.9K more in FY 2022 than in FY 2021 ($69K vs $35K)." A period
// without a figure leaves no gap, so nothing is answered.
void ShapePeriodsGap(Shaped& shaped, const ShapeInput& in, const std::vector<PivotRow>& rows) {
  const Choices& choices = in.choices;
  const std::optional<TwoFigures> figures = FiguresOfBothPeriods(choices, rows);
  if (!figures) {
    ShapeNothing(shaped, in, rows);
    return;
  }
  const double asked = figures->asked;
  const double compared = figures->compared;
  const double gap = asked - compared;
  const Unit& unit = FirstUnit(shaped);
  const RegionFacts& region = in.calendar.region;
  const std::string& figure = choices.measures.front().name;
  const std::string both =
      StrCat(" (", unit.Short(asked, region), " vs ", unit.Short(compared, region), ")");
  shaped.headline = gap == 0 ? StrCat(figure, " was the same in ", choices.period->label, " and ",
                                      choices.compare->label, both, ".")
                             : StrCat(figure, " was ", unit.Short(std::fabs(gap), region),
                                      gap > 0 ? " more" : " less", " in ", choices.period->label,
                                      " than in ", choices.compare->label, both, ".");
  // No top asks for the gap either way; a top for the first less the second, a bottom for the
  // second less the first ("how much less").
  shaped.value = !choices.top ? std::fabs(gap) : (choices.top->asc ? -gap : gap);
  shaped.supporting = SupportingFilters(choices, in.table);
  shaped.chart = TwoTiles(figure, unit, region, {choices.period->label, asked},
                          {choices.compare->label, compared}, -1);
  const Periods periods{.current = choices.period->label, .compare = choices.compare->label};
  shaped.table = CompareTable(shaped, in, rows, periods);
}

}  // namespace

void ShapeCompare(Shaped& shaped, const ShapeInput& in, const std::vector<PivotRow>& rows) {
  if (in.choices.output == "difference" && in.query.keys.empty()) {
    ShapePeriodsGap(shaped, in, rows);
    return;
  }
  // A top on one figure over two periods asks which of them stands above.
  if (in.choices.top && in.query.keys.empty()) {
    ShapeWhichPeriod(shaped, in, rows);
    return;
  }
  if (!AnyPrevious(rows)) {
    ShapeWithoutCompared(shaped, in, rows);
    return;
  }
  Periods periods{.current = in.choices.period ? in.choices.period->label : "",
                  .compare = in.choices.compare ? in.choices.compare->label : ""};
  if (!ComparedIsLater(in.choices)) {
    AnswerTable table = CompareTable(shaped, in, rows, periods);
    ShapeInOrder(shaped, in, rows, std::move(table), periods);
    return;
  }
  // A change always runs from the earlier period to the later one, whichever was asked first.
  std::vector<PivotRow> in_order = rows;
  for (PivotRow& row : in_order) std::swap(row.cur, row.prev);
  std::swap(periods.current, periods.compare);
  AnswerTable table = CompareTable(shaped, in, in_order, periods);
  ShapeInOrder(shaped, in, in_order, std::move(table), periods);
}

namespace {

void ShapeInOrder(Shaped& shaped, const ShapeInput& in, const std::vector<PivotRow>& rows,
                  AnswerTable table, const Periods& periods) {
  if (in.query.keys.empty()) {
    shaped.table = std::move(table);
    ShapeSingle(shaped, in, rows.front(), periods);
    return;
  }
  ShapeGrouped(shaped, in, rows, std::move(table), periods);
}

}  // namespace

}  // namespace ks::answer
