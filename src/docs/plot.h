// File: docs/plot.h
//
// Turns an answer chart (shaped for the web client: bars, start-and-end dots, waterfall steps,
// histogram bins, scatter points, ...) into a `Plot`: one native Office chart described
// neutrally (chart kind, bar direction and grouping, categories, series with colours, number
// formats, axis titles, labels and legend). chart_part.h writes the chart part and its workbook
// from the plot alone.
//
// Limits keep exported charts readable: 200 categories and 500 scatter points, each cut noted
// in `note`; waterfalls keep their first 200 steps.
//
// Pure functions over their arguments; callable from any thread.
//
// Example:
//   if (std::optional<Plot> plot = PlotOf(answer_chart, palette)) { ... BuildChart(*plot, ...) }
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/chart.h"
#include "docs/colours.h"

namespace ks::docs {

inline constexpr size_t kMaxPlotCategories = 200;
inline constexpr size_t kMaxPlotPoints = 500;
inline constexpr size_t kMaxWaterfallSteps = 200;

// One series of a plot.
struct PlotSeries {
  std::string name;
  std::vector<std::optional<double>> vals;   // one per category or point; nullopt is a gap
  std::vector<std::optional<double>> xs;     // scatter and bubble
  std::vector<std::optional<double>> sizes;  // bubble
  std::vector<std::string> names;            // point labels (workbook only)
  std::string colour;
  std::vector<std::string> colours;  // per point; "" keeps `colour`; may be empty
  bool hidden = false;               // no fill, no outline, no labels
  std::string format;                // labels and workbook column; "" means the plot's
  bool ink = false;                  // stacked-bar labels in ink rather than white
  bool labels = false;
};

struct Plot {
  std::string kind;      // "bar", "line", "pie", "doughnut", "radar", "scatter", "bubble"
  std::string dir;       // bars: "col" or "bar"
  std::string grouping;  // bars: "clustered", "stacked" or "percentStacked"
  std::string title;
  std::string cat_head = "Category";
  std::vector<std::string> cats;
  std::vector<PlotSeries> series;
  std::string format;
  std::string x_format;
  std::string x_title;
  std::string y_title;
  bool labels = false;
  int text_sz = 0;  // hundredths of a point; 0 stands for 1000
  bool legend = false;
  int gap = 0;
  bool val_axis = false;
  std::string note;
  bool others = false;

  // The base text size plus `offset`.
  int Sz(int offset) const { return (text_sz == 0 ? 1000 : text_sz) + offset; }
  // Axis positions: horizontal bars put the category axis left ("l"), others at the bottom.
  std::string_view CatAxPos() const { return dir == "bar" ? "l" : "b"; }
  std::string_view ValAxPos() const { return dir == "bar" ? "b" : "l"; }
};

// The plot of an answer chart, or nothing when it has nothing to draw (no categories, series,
// steps or points, or every value a gap).
std::optional<Plot> PlotOf(const answer::Chart& chart, const Palette& palette);

// Whether `chart` can become a native chart: it exists, its type is neither empty, "table" nor
// "tiles", and PlotOf gives a plot.
bool Drawable(const answer::Chart* chart);

// The plot of a "waterfall" chart: stacked columns over a hidden base, or a plain column chart
// of the changes when a level would go below zero.
std::optional<Plot> Waterfall(const answer::Chart& chart, const Palette& palette);

// The plot of a "scatter" or "bubble" chart.
std::optional<Plot> Scatter(const answer::Chart& chart, const Palette& palette);

}  // namespace ks::docs
