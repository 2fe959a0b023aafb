// Waterfall plots: each rise or fall stands on an invisible base at the running level, so the
// stacked columns read as steps. The kind decides rise or fall, the value's size the height.
#include <cmath>

#include "docs/numbers.h"
#include "docs/plot.h"

namespace ks::docs {
namespace {

constexpr size_t kMaxLabelledSteps = 16;

// Four parallel lists with one slot per step. A start or end step fills only its total; any other
// step fills its base and either its rise or its fall, and the remaining slots stay gaps.
struct Stacks {
  std::vector<std::optional<double>> bases, totals, rises, falls;
  bool below_zero = false;  // some level went below zero: the stacks cannot show it
};

// Walks the steps with a running level. Start 100, up 30, down 50 gives a total of 100, then a
// rise of 30 on a base of 100 (level 130), then a fall of 50 on a base of 80 (level 80).
Stacks StackSteps(std::span<const answer::Step> steps) {
  Stacks st;
  const size_t n = steps.size();
  st.bases.resize(n);
  st.totals.resize(n);
  st.rises.resize(n);
  st.falls.resize(n);
  double level = 0;
  for (size_t j = 0; j < n; ++j) {
    const answer::Step& step = steps[j];
    const double height = std::abs(step.value);
    if (step.kind == "start" || step.kind == "end") {
      st.totals[j] = step.value;
      // A start or end sets the level outright, so later steps build on the stated figure and not
      // on the sum so far.
      level = step.value;
    } else if (step.kind == "down" || (step.kind != "up" && step.value < 0)) {
      // The level drops before the base is stored, because a falling bar stands on its new, lower
      // level. A rise does the opposite and stands on the old one. A "down" of 50 and a "down" of
      // -50 both fall by 50, and a kind that is neither "up" nor "down" goes by its sign.
      level -= height;
      st.bases[j] = level;
      st.falls[j] = height;
    } else {
      st.bases[j] = level;
      st.rises[j] = height;
      level += height;
    }
    // Testing the level after the step is enough, as a bar spans just the old and new levels and
    // the old one was tested a step earlier.
    if (level < 0) st.below_zero = true;
  }
  return st;
}

// The changes as plain columns, for steps whose running level goes below zero.
void ChangeColumns(Plot& plot, std::span<const answer::Step> steps, const Palette& palette) {
  plot.grouping = "clustered";
  plot.gap = 60;
  plot.val_axis = true;
  PlotSeries change{.name = "Change", .colour = palette.up, .labels = plot.labels};
  for (const answer::Step& step : steps) {
    change.vals.push_back(step.value);
    if (step.kind == "start" || step.kind == "end") {
      change.colours.push_back(palette.total);
    } else if (step.value < 0) {
      change.colours.push_back(palette.down);
    } else {
      // An empty entry falls back to the series colour, here palette.up, while keeping colours in
      // step with vals.
      change.colours.push_back("");
    }
  }
  plot.series = {std::move(change)};
}

}  // namespace

std::optional<Plot> Waterfall(const answer::Chart& chart, const Palette& palette) {
  if (chart.steps.empty()) return std::nullopt;
  // A view into chart.steps, not a copy. Categories, number format and stacks are built from this
  // same cut, so their lengths agree.
  const std::span<const answer::Step> steps(chart.steps.data(),
                                            std::min(chart.steps.size(), kMaxWaterfallSteps));
  Plot plot{.kind = "bar",
            .dir = "col",
            .grouping = "stacked",
            .title = chart.title,
            .cat_head = "Step",
            .x_title = chart.category_label,
            .y_title = chart.value_label,
            .labels = steps.size() <= kMaxLabelledSteps,
            .gap = 40};
  std::vector<std::optional<double>> values;
  for (const answer::Step& step : steps) {
    plot.cats.push_back(step.label);
    values.push_back(step.value);
  }
  plot.format = NumFormat(chart.unit, "", values);
  Stacks st = StackSteps(steps);
  // The fallback keeps the titles, categories and format already set, and replaces the grouping,
  // gap, value axis and series.
  if (st.below_zero) {
    ChangeColumns(plot, steps, palette);
    return plot;
  }
  // Value labels and the value axis stand in for each other: 16 steps get labels and no axis, 17
  // get an axis and no labels.
  plot.val_axis = !plot.labels;
  // Series stack in list order, so the hidden base must come first to lift the others. Falls are
  // held as positive heights, which is why their sign has to come from the number format.
  plot.series = {
      PlotSeries{.name = "Base (hidden)", .vals = std::move(st.bases), .hidden = true},
      PlotSeries{.name = "Total",
                 .vals = std::move(st.totals),
                 .colour = palette.total,
                 .format = NumFormat(chart.unit, "", {}),
                 .labels = plot.labels},
      PlotSeries{.name = "Rise",
                 .vals = std::move(st.rises),
                 .colour = palette.up,
                 .format = NumFormat(chart.unit, "+", {}),
                 .ink = true,
                 .labels = plot.labels},
      PlotSeries{.name = "Fall",
                 .vals = std::move(st.falls),
                 .colour = palette.down,
                 .format = NumFormat(chart.unit, "−", {}),
                 .ink = true,
                 .labels = plot.labels},
  };
  return plot;
}

}  // namespace ks::docs
