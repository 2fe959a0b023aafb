// Scatter and bubble plots: one series of points, each with its x, y, optional size and label.
#include <absl/strings/str_format.h>

#include <cmath>

#include "docs/numbers.h"
#include "docs/plot.h"

namespace ks::docs {
namespace {

// Infinity and NaN become gaps instead of being dropped, so a point with one bad coordinate keeps
// its slot and the series' lists stay matched by index.
std::optional<double> Finite(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

std::optional<Plot> Scatter(const answer::Chart& chart, const Palette& palette) {
  if (chart.points.empty()) return std::nullopt;
  Plot plot{.kind = chart.type,
            .title = chart.title,
            .cat_head = chart.x_label.empty() ? "X" : chart.x_label,
            .x_title = chart.x_label,
            .y_title = chart.y_label,
            .val_axis = true};
  size_t count = chart.points.size();
  // The note reports the full count, so it is built before count is cut down. With 720 points it
  // reads "The first 500 of 720 points are shown."
  if (count > kMaxPlotPoints) {
    plot.note = absl::StrFormat("The first %d of %d points are shown.", kMaxPlotPoints, count);
    count = kMaxPlotPoints;
  }
  const bool bubble = chart.type == "bubble";
  PlotSeries s{.name = chart.y_label.empty() ? "Y" : chart.y_label,
               .colour = palette.SeriesColour(0)};
  for (size_t j = 0; j < count; ++j) {
    const answer::Point& point = chart.points[j];
    s.xs.push_back(Finite(point.x));
    s.vals.push_back(Finite(point.y));
    s.names.push_back(point.label);
    // A bubble without a size still pushes a gap, which keeps sizes as long as xs and vals.
    // Scatter charts leave sizes empty.
    if (bubble) s.sizes.push_back(point.size ? Finite(*point.size) : std::nullopt);
  }
  plot.format = NumFormat(chart.unit, "", s.vals);
  // The x axis borrows the chart's unit when it has none of its own.
  plot.x_format = NumFormat(chart.x_unit.value_or(chart.unit), "", s.xs);
  plot.series = {std::move(s)};
  return plot;
}

}  // namespace ks::docs
