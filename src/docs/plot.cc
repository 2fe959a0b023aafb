/*
 * Turns an answer chart into a Plot: the kind, series, colours, number format and labels to draw
 * it with. PlotOf sends scatter, bubble and waterfall charts to their own builders; for the rest
 * CategoryPlot gathers categories and series of equal length, ShapeByType sets the look by type,
 * and PlotOf settles axis and labels last. A chart with nothing to draw leaves CategoryPlot as
 * nullopt, so ShapeByType can count on at least one category, one series and one value.
 */
#include "docs/plot.h"

#include <absl/strings/str_format.h>

#include <cmath>

#include "base/text.h"
#include "docs/numbers.h"
#include "packs/packs.h"

namespace ks::docs {
namespace {

constexpr size_t kLongCategories = 6;
constexpr size_t kLongLabelChars = 12;
// Compared with categories times series: 3 series of 8 are labelled, 3 of 9 (27 points) are not.
constexpr size_t kMaxLabelledPoints = 24;
// The first two sections group digits the Indian way with literal commas, as the format's own
// grouping goes by threes: 12345678 shows as 1,23,45,678 and 123456 as 1,23,456.
constexpr std::string_view kCountFormat =
    "[>=10000000]##\\,##\\,##\\,##0;[>=100000]##\\,##\\,##0;#,##0";

// The categories and series an answer chart type draws from.
struct Source {
  std::vector<std::string> cats;
  std::vector<answer::Series> series;
};

Source SourceOf(const answer::Chart& chart) {
  Source source;
  if (chart.type == "dots") {
    answer::Series start{.name = "Start"};
    answer::Series end{.name = "End"};
    for (const answer::Dot& dot : chart.dots) {
      source.cats.push_back(dot.label);
      start.values.push_back(dot.start);
      end.values.push_back(dot.end);
    }
    source.series = {std::move(start), std::move(end)};
    return source;
  }
  // Without bins a histogram falls through to the chart's own categories and series.
  if (chart.type == "histogram" && !chart.bins.empty()) {
    const packs::RegionFacts region = packs::ActiveFacts();
    answer::Series count{.name = "Count"};
    for (const answer::BinCount& bin : chart.bins) {
      source.cats.push_back(chart.unit.Short(bin.from, region) + "–" +
                            chart.unit.Short(bin.to, region));
      count.values.push_back(bin.count);
    }
    source.series = {std::move(count)};
    return source;
  }
  return Source{chart.categories, chart.series};
}

std::optional<double> Finite(std::optional<double> value) {
  // Infinity and NaN become gaps, so they neither reach the number format nor count as values in
  // AllGaps.
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

PlotSeries SeriesOf(const answer::Series& in, size_t position, size_t count,
                    const Palette& palette) {
  PlotSeries out;
  out.name = in.name.empty() ? absl::StrFormat("Series %d", position + 1) : in.name;
  out.colour = palette.SeriesColour(position);
  out.vals.reserve(count);
  // Every series gets exactly `count` values: a short one is filled with gaps, a long one cut.
  // Later steps index vals by category and rely on this.
  for (size_t j = 0; j < count; ++j) {
    out.vals.push_back(j < in.values.size() ? Finite(in.values[j]) : std::nullopt);
  }
  return out;
}

bool AllGaps(const std::vector<PlotSeries>& series) {
  for (const PlotSeries& s : series) {
    for (const std::optional<double>& value : s.vals) {
      if (value) return false;
    }
  }
  return true;
}

std::vector<std::optional<double>> AllValues(const std::vector<PlotSeries>& series) {
  std::vector<std::optional<double>> values;
  for (const PlotSeries& s : series) values.insert(values.end(), s.vals.begin(), s.vals.end());
  return values;
}

bool LongCategories(const std::vector<std::string>& cats) {
  if (cats.size() > kLongCategories) return true;
  for (const std::string& cat : cats) {
    // Counted in characters, not bytes: "Maharashtra" (11) is short enough, "Uttar Pradesh" (13)
    // is long.
    if (CountRunes(cat) > kLongLabelChars) return true;
  }
  return false;
}

// The common part of every category plot: categories cut and cleaned, series, format.
std::optional<Plot> CategoryPlot(const answer::Chart& chart, const Palette& palette) {
  Source source = SourceOf(chart);
  if (source.cats.empty() || source.series.empty()) return std::nullopt;
  Plot plot;
  if (source.cats.size() > kMaxPlotCategories) {
    // Written before the cut, while the full count is still known.
    plot.note = absl::StrFormat("The first %d of %d categories are shown.", kMaxPlotCategories,
                                source.cats.size());
    source.cats.resize(kMaxPlotCategories);
  }
  const size_t n = source.cats.size();
  // The remainder is taken to be the last category, so once the tail is cut off the flag must
  // fall, or an ordinary category would get the remainder's colour.
  plot.others = chart.others && n == chart.categories.size();
  plot.title = chart.title;
  plot.x_title = chart.category_label;
  plot.y_title = chart.value_label;
  plot.gap = 60;
  plot.val_axis = true;
  for (std::string& cat : source.cats) {
    if (TrimSpace(cat).empty()) cat = "(blank)";
  }
  plot.cats = std::move(source.cats);
  for (size_t i = 0; i < source.series.size(); ++i) {
    plot.series.push_back(SeriesOf(source.series[i], i, n, palette));
  }
  if (AllGaps(plot.series)) return std::nullopt;
  plot.format = NumFormat(chart.unit, "", AllValues(plot.series));
  return plot;
}

void Bars(Plot& plot, bool long_categories, int gap, bool labels) {
  plot.kind = "bar";
  // "bar" lies on its side and "col" stands upright; lying bars give long labels room.
  plot.dir = long_categories ? "bar" : "col";
  plot.grouping = "clustered";
  plot.gap = gap;
  plot.labels = labels;
  plot.legend = plot.series.size() > 1;
}

// Pie and doughnut: the first series alone, one colour per slice, the remainder in `rest`.
void Slices(Plot& plot, std::string_view kind, bool labels, const Palette& palette) {
  plot.kind = std::string(kind);
  plot.series.resize(1);
  plot.labels = labels;
  plot.legend = true;
  PlotSeries& s = plot.series[0];
  s.colours.clear();
  for (size_t i = 0; i < plot.cats.size(); ++i) s.colours.push_back(palette.SeriesColour(i));
  if (plot.others) s.colours.back() = palette.rest;
}

void ColourBars(Plot& plot, const answer::Chart& chart, const Palette& palette) {
  if (plot.series.size() != 1) return;
  const size_t n = plot.cats.size();
  PlotSeries& s = plot.series[0];
  // An index outside the shown categories is ignored, as can happen after a cut. With 3 bars and
  // highlight 1 the colours are rest, "", rest, where "" leaves the series' own colour.
  if (n > 1 && chart.highlight >= 0 && static_cast<size_t>(chart.highlight) < n) {
    s.colours.assign(n, palette.rest);
    s.colours[static_cast<size_t>(chart.highlight)] = "";
  }
  if (plot.others) {
    // Pads with "" when no bar was highlighted and otherwise keeps the marks; the remainder's
    // colour wins if that bar is itself the highlighted one.
    s.colours.resize(n);
    s.colours.back() = palette.rest;
  }
}

void ColourChanges(Plot& plot, const Palette& palette) {
  if (plot.series.size() != 1) return;
  PlotSeries& s = plot.series[0];
  s.colour = palette.up;
  s.colours.assign(s.vals.size(), "");
  for (size_t j = 0; j < s.vals.size(); ++j) {
    // Zeros and gaps keep the `up` colour: 5, -2, 0 gives "", down, "".
    if (s.vals[j] && *s.vals[j] < 0) s.colours[j] = palette.down;
  }
}

// A share chart too big for a pie: one 100 % bar per answer series, one segment per category.
Plot TransposedShare(const Plot& plot, const Palette& palette) {
  Plot out;
  out.kind = "bar";
  out.dir = "bar";
  out.grouping = "percentStacked";
  out.title = plot.title;
  out.format = plot.format;
  out.note = plot.note;
  out.cat_head = "Series";
  out.gap = 40;
  out.labels = plot.cats.size() * plot.series.size() <= kMaxLabelledPoints;
  out.legend = true;
  for (const PlotSeries& s : plot.series) out.cats.push_back(s.name);
  // Swaps rows and columns: 2 series over 7 categories become 2 bars of 7 segments each. vals[j]
  // is in range because SeriesOf filled every series.
  for (size_t j = 0; j < plot.cats.size(); ++j) {
    PlotSeries segment{.name = plot.cats[j], .colour = palette.SeriesColour(j)};
    for (const PlotSeries& s : plot.series) segment.vals.push_back(s.vals[j]);
    // Set here because PlotOf skips its closing step for this plot.
    segment.labels = out.labels;
    out.series.push_back(std::move(segment));
  }
  return out;
}

// Shapes `plot` by the answer chart's type; false when the result is a new plot in `plot`
// that the closing steps must leave alone.
bool ShapeByType(Plot& plot, const answer::Chart& chart, const Palette& palette) {
  const size_t n = plot.cats.size();
  const size_t s = plot.series.size();
  const bool long_categories = LongCategories(plot.cats);
  const std::string& type = chart.type;
  if (type == "bars" || type == "grouped_bars" || type == "change_bars") {
    Bars(plot, long_categories, type == "grouped_bars" ? 80 : 60, n * s <= kMaxLabelledPoints);
    if (type == "bars") ColourBars(plot, chart, palette);
    if (type == "change_bars") ColourChanges(plot, palette);
  } else if (type == "dots") {
    Bars(plot, true, 70, n <= 8);
    plot.legend = true;
    // SourceOf builds exactly two series for dots, start then end, so both indexes exist.
    plot.series[0].colour = palette.prev;
    plot.series[1].colour = palette.cur;
  } else if (type == "line") {
    plot.kind = "line";
    plot.labels = s == 1 && n <= 6;
    plot.legend = s > 1;
  } else if (type == "pie" || type == "donut") {
    Slices(plot, type == "pie" ? "pie" : "doughnut", n <= 12, palette);
  } else if (type == "radar") {
    plot.kind = "radar";
    plot.legend = s > 1;
  } else if (type == "histogram") {
    Bars(plot, false, 4, n <= 20);
    // The bars hold counts, so the format made from the chart's unit, which belongs to the ranges,
    // is replaced.
    plot.format = std::string(kCountFormat);
    plot.cat_head = "Range";
  } else if (type == "share_bar" && s == 1 && n <= kLongCategories) {
    Slices(plot, "pie", true, palette);
  } else if (type == "share_bar") {
    plot = TransposedShare(plot, palette);
    return false;
  } else {
    // A type not named above, the empty one included, is drawn as plain bars without labels.
    Bars(plot, long_categories, 60, false);
  }
  return true;
}

}  // namespace

std::optional<Plot> PlotOf(const answer::Chart& chart, const Palette& palette) {
  if (chart.type == "scatter" || chart.type == "bubble") return Scatter(chart, palette);
  if (chart.type == "waterfall") return Waterfall(chart, palette);
  std::optional<Plot> plot = CategoryPlot(chart, palette);
  if (!plot) return std::nullopt;
  if (ShapeByType(*plot, chart, palette)) {
    // Labels on the bars already give the figures, so the value axis goes. This must follow
    // ShapeByType, which decides the labels.
    if (plot->kind == "bar" && plot->labels) plot->val_axis = false;
    for (PlotSeries& s : plot->series) s.labels = plot->labels;
  }
  return plot;
}

bool Drawable(const answer::Chart* chart) {
  if (chart == nullptr || chart->type.empty() || chart->type == "table" || chart->type == "tiles") {
    return false;
  }
  // Built once on first use, also under concurrent calls, and never deleted, so no destructor runs
  // at exit.
  static const Palette* const kDefaultPalette = new Palette(Colours({}, ""));
  // Builds the whole plot just to see whether there is one, which keeps the answer in step with
  // PlotOf at the cost of a full build.
  return PlotOf(*chart, *kDefaultPalette).has_value();
}

}  // namespace ks::docs
