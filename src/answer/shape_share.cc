// Shares: the share of a part in its whole (tagged "part" and "whole" rows), and each group's
// share of the total of all groups. Shares are exact and never adjusted to add up to 100.
#include <absl/strings/str_format.h>

#include <algorithm>
#include <cmath>

#include "answer/figure_names.h"
#include "answer/how.h"
#include "answer/shape.h"
#include "answer/shape_steps.h"
#include "base/strings.h"

namespace ks::answer {
namespace {

// Same number of places as BaseTable gives the part's figures, so part and whole are rounded alike
// within a row.
constexpr int kFigureDecimals = 6;
// Shares are written with one decimal; the table holds the same rounded figure as the sentences,
// so the two never disagree in the last digit.
constexpr int kShareDecimals = 1;
// Upper limit on the groups added up in the "Top N together" chip; with two groups kept the chip
// counts 2.
constexpr size_t kMostTogether = 3;

Unit PercentUnit() {
  return Unit{.kind = "percent", .currency = "", .style = "indian", .decimals = 1};
}

// The role is "share_pct" and not "measure", so AddTotals passes the column over and its cell in
// the totals row stays null.
TableColumn ShareColumn() {
  return TableColumn{
      .name = "share_pct", .label = "Share %", .role = "share_pct", .unit = PercentUnit()};
}

// Unrounded share of the first figure in the first whole. An empty, absent or zero whole gives
// nullopt, which also keeps the division from a zero divisor. A missing part counts as 0 through
// FirstFigure, so a group with a whole of 200 and no part has a share of 0, not an absent one.
std::optional<double> ShareOfPart(const PivotRow& row) {
  if (row.whole.empty() || !row.whole.front() || *row.whole.front() == 0) return std::nullopt;
  return 100 * FirstFigure(row) / *row.whole.front();
}

// "50.8%": a share as sentences and chips write it, from the table's rounded figure.
std::string ShareText(double share) {
  // Round comes first because it takes halves away from zero, which "%.1f" alone does not: 12.25
  // is written "12.3%" here, as in the table, where the bare format would give "12.2%".
  return absl::StrFormat("%.1f%%", Round(kShareDecimals, share));
}

std::string NoDataHeadline(const Choices& choices) {
  return StrCat("No data for ", choices.period ? choices.period->label : "the data chosen", ".");
}

}  // namespace

// Adds the whole and the share to the usual table, then takes one of two ways: with grouping keys,
// a bar per group sorted by share; without, a single share read from the first row. Both read
// rows.front(), so at least one row is required.
void ShapeSharePart(Shaped& shaped, const ShapeInput& in, std::vector<PivotRow>& rows) {
  const Choices& choices = in.choices;
  const Measure& measure = choices.measures.front();
  const Unit& unit = FirstUnit(shaped);
  const RegionFacts& region = in.calendar.region;
  const std::string part = PartText(choices.share_of, &in.table);
  const std::string figure = LowerFirst(measure.name);

  AnswerTable table = BaseTable(choices, in.query, rows, shaped.units, in.table);
  // BaseTable puts the key columns first, so the count of keys is the index of the first measure.
  // Its label gains the part's name to tell it from the "all" column added next.
  const size_t first_measure = in.query.keys.size();
  if (first_measure < table.columns.size() && table.columns[first_measure].role == "measure") {
    table.columns[first_measure].label = StrCat(measure.name, " \u00B7 ", part);
  }
  table.columns.push_back(TableColumn{
      .name = "whole", .label = measure.name + " \u00B7 all", .role = "measure", .unit = unit});
  table.columns.push_back(ShareColumn());
  // Cells are paired by index: table.rows[i] was built from rows[i], so rows must not be reordered
  // between BaseTable and the end of this loop.
  for (size_t i = 0; i < rows.size(); ++i) {
    table.rows[i].push_back(
        RoundedCell(rows[i].whole.empty() ? std::nullopt : rows[i].whole.front(), kFigureDecimals));
    table.rows[i].push_back(RoundedCell(ShareOfPart(rows[i]), kShareDecimals));
  }
  shaped.table = std::move(table);

  Chart chart;
  chart.unit = PercentUnit();
  chart.highlight = 0;
  if (!in.query.keys.empty()) {
    // A group without a share sorts as if it had 0, and groups with equal shares keep the order
    // they came in.
    std::stable_sort(rows.begin(), rows.end(), [](const PivotRow& a, const PivotRow& b) {
      return ShareOfPart(a).value_or(0) > ShareOfPart(b).value_or(0);
    });
    if (const std::optional<double> share = ShareOfPart(rows.front())) {
      shaped.headline = absl::StrFormat("%s had the largest share from %s: %s of its %s%s.",
                                        RowLabel(rows.front()), part, ShareText(*share), figure,
                                        InPeriod(choices));
    }
    chart.type = "bars";
    chart.title = "Share from " + part;
    Series series{.name = "Share %", .values = {}};
    for (const PivotRow& row : rows) {
      chart.categories.push_back(RowLabel(row));
      series.values.push_back(ShareOfPart(row));
    }
    chart.series.push_back(std::move(series));
    shaped.chart = std::move(chart);
    return;
  }

  const PivotRow& row = rows.front();
  const std::optional<double> share = ShareOfPart(row);
  // The table is already stored at this point, with a null share, so a "no_data" answer still
  // carries it but has no chart.
  if (!share) {
    shaped.status = "no_data";
    shaped.headline = NoDataHeadline(choices);
    return;
  }
  const std::string part_title = UpperFirst(part);
  shaped.headline = absl::StrFormat("%s made %s of %s%s (%s of %s).", part_title, ShareText(*share),
                                    figure, InPeriod(choices), unit.Short(FirstFigure(row), region),
                                    unit.Short(*row.whole.front(), region));
  shaped.supporting = SupportingFilters(choices, in.table);
  chart.type = "share_bar";
  chart.title = "Share of " + figure;
  chart.categories = {part_title, "Everything else"};
  // The second value is the complement, so the bar fills up to 100: a part of 30 in a whole of 120
  // gives 25 and 75.
  chart.series.push_back(Series{.name = "Share", .values = {*share, 100 - *share}});
  shaped.chart = std::move(chart);
  // Kept unrounded, unlike the headline and chip: 1 of 3 is stored as 33.33... while the texts say
  // 33.3%.
  shaped.value = *share;
  shaped.summary_chips.push_back(
      SummaryChip{.label = part_title, .value = ShareText(*share), .tone = "neutral"});
}

void ShapeShareGroups(Shaped& shaped, const ShapeInput& in, std::vector<PivotRow>& rows) {
  const Choices& choices = in.choices;
  const Measure& measure = choices.measures.front();
  const Unit& unit = FirstUnit(shaped);
  const RegionFacts& region = in.calendar.region;
  const std::string figure = LowerFirst(measure.name);

  // Summed before the top N cut, so shares are of all groups passed in. Figures 50, 30 and 20 with
  // a top 2 give 50% and 30%, and the remaining 20% goes to Others in the chart.
  double total = 0;
  for (const PivotRow& row : rows) total += FirstFigure(row);
  std::stable_sort(rows.begin(), rows.end(), [](const PivotRow& a, const PivotRow& b) {
    return FirstFigure(a) > FirstFigure(b);
  });
  size_t kept = rows.size();
  if (choices.top && static_cast<size_t>(std::max(choices.top->n, 0)) < kept) {
    kept = static_cast<size_t>(std::max(choices.top->n, 0));
  }
  // A copy, since rows must keep the groups past the cut for the Others sum below.
  const std::vector<PivotRow> kept_rows(rows.begin(), rows.begin() + static_cast<ptrdiff_t>(kept));

  AnswerTable table = BaseTable(choices, in.query, kept_rows, shaped.units, in.table);
  table.columns.push_back(ShareColumn());
  Chart chart;
  chart.type = "share_bar";
  chart.title = "Share of " + figure;
  chart.unit = PercentUnit();
  chart.highlight = 0;
  Series series{.name = "Share %", .values = {}};
  for (size_t i = 0; i < kept; ++i) {
    chart.categories.push_back(RowLabel(kept_rows[i]));
    // With a total of 0, as from figures 5 and -5, no share can be worked out: chart values and
    // table cells become null.
    const std::optional<double> share =
        total != 0 ? std::optional<double>(100 * FirstFigure(kept_rows[i]) / total) : std::nullopt;
    series.values.push_back(share);
    table.rows[i].push_back(RoundedCell(share, kShareDecimals));
  }
  if (kept < rows.size() && total != 0) {
    double cut = 0;
    for (size_t i = kept; i < rows.size(); ++i) cut += FirstFigure(rows[i]);
    chart.categories.push_back("Others");
    series.values.push_back(100 * cut / total);
  }
  chart.series.push_back(std::move(series));
  // Must follow the adding of the share column, because the totals row takes its length from the
  // table's columns. It adds up the kept rows only, whereas the supporting sentence gives the
  // total of all groups.
  AddTotals(table, choices, kept_rows, false);
  shaped.table = std::move(table);
  shaped.chart = std::move(chart);
  // Table and chart are stored by now; only the sentences and the chip, which divide by the total,
  // are skipped.
  if (total == 0) return;

  const PivotRow& first = kept_rows.front();
  shaped.headline = absl::StrFormat(
      "%s had the largest share of %s%s: %s (%s).", RowLabel(first), figure, InPeriod(choices),
      ShareText(100 * FirstFigure(first) / total), unit.Short(FirstFigure(first), region));
  shaped.supporting = absl::StrFormat("%s in all.", unit.Short(total, region));
  // Worked out from the figures and not from rounded shares, so rounding errors don't pile up.
  // Figures 50, 30, 15 and 5, all kept, give "Top 3 together" with 95%. A single group gets no
  // chip, as the headline already states its share.
  if (kept >= 2) {
    const size_t together = std::min(kept, kMostTogether);
    double sum = 0;
    for (size_t i = 0; i < together; ++i) sum += FirstFigure(kept_rows[i]);
    shaped.summary_chips.push_back(
        SummaryChip{.label = absl::StrFormat("Top %d together", together),
                    .value = absl::StrFormat("%.0f%%", 100 * sum / total),
                    .tone = "neutral"});
  }
}

}  // namespace ks::answer
