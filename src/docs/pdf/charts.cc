/*
 * Draws the pie, donut, radar, histogram, scatter, bubble and waterfall forms of a chart into a
 * given box. Each drawing function first derives its scale from the data, then maps values to page
 * points, where y grows downwards; later shapes cover earlier ones, so the order of the calls
 * matters. Pie, radar and histogram hand over to DrawBars when the data or the box does not suit
 * them, while scatter and waterfall draw nothing when they have no points or steps. The value
 * passed in must have its chart set, since it is read without a check.
 */
#include "docs/pdf/charts.h"

#include <absl/strings/str_format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "docs/pdf/text_layout.h"

namespace ks::docs::pdf {
namespace {

constexpr double kStepAngle = 0.05235987755982989;  // three degrees
constexpr double kFullTurn = 2 * std::numbers::pi;
constexpr Colour kHistogramBar{0.55, 0.78, 0.75};
constexpr double kAxisWidth = 0.6;
constexpr size_t kMaxRadarSeries = 3;

// Angle 0 points straight up and angles grow clockwise, because y runs down the page: a quarter
// turn gives (cx + distance, cy).
Xy OnSpoke(double cx, double cy, double distance, double angle) {
  return {cx + distance * std::sin(angle), cy - distance * std::cos(angle)};
}

const Colour& SliceColour(const answer::Chart& chart, size_t i) {
  if (chart.others && i + 1 == chart.categories.size()) return kSoft;
  return SeriesColour(i);
}

void DrawPieLegend(Page& page, const ValueParts& value, const Box& box, size_t n, double total,
                   double cx, double cy, double r) {
  const answer::Chart& chart = *value.chart;
  const double lx = cx + r + 14;
  // Rows are 16 points high, or less when they would not fit: 12 rows in a 144-point box get 12
  // each. The division is sound because DrawPie turns to bars when n is 0.
  const double rh = std::min(16.0, box.h / static_cast<double>(n));
  const double t0 = cy - static_cast<double>(n) * rh / 2;
  for (size_t j = 0; j < n; ++j) {
    const double top = t0 + static_cast<double>(j) * rh;
    const double baseline = top + 0.7 * rh;
    page.Rect(true, lx, top + 0.25 * rh, 7, 7, SliceColour(chart, j));
    const std::optional<double>& v = chart.series[0].values[j];
    // Shares are rounded one by one and need not add up to 100: three equal values read 33% each.
    // A missing value reads 0%.
    const std::string share = absl::StrFormat("%.0f%%", v ? 100 * *v / total : 0.0);
    page.TextRight(true, share, box.x + box.w, baseline, 8, kInk);
    const double sw = TextWidth(share, true, 8);
    page.Text(false, Fit(chart.categories[j], false, 8, box.x + box.w - lx - 11 - sw - 6), lx + 11,
              baseline, 8, kInk);
  }
}

void DrawDonutMiddle(Page& page, const ValueParts& value, double total, double cx, double cy,
                     double r) {
  // The hole is a disc in the tile's background colour painted over the finished slices, so it has
  // to come after them and before the label.
  page.Poly(Arc(cx, cy, 0.58 * r, 0, kFullTurn), true, 0, kPanel);
  if (value.chart->unit.kind == "percent") return;
  const std::string label = FigureUnit(value).Short(total, value.region);
  if (label.empty()) return;
  const std::string fitted = Fit(label, true, 8.5, 1.1 * r);
  page.Text(true, fitted, cx - TextWidth(fitted, true, 8.5) / 2, cy + 3, 8.5, kInk);
}

void DrawRadarGrid(Page& page, const answer::Chart& chart, const Box& box, double cx, double cy,
                   double radius, double lw) {
  const size_t n = chart.categories.size();
  auto angle = [n](size_t j) {
    return static_cast<double>(j) * kFullTurn / static_cast<double>(n);
  };
  for (double ring : {0.5 * radius, radius}) {
    std::vector<Xy> points;
    for (size_t j = 0; j < n; ++j) points.push_back(OnSpoke(cx, cy, ring, angle(j)));
    page.Poly(points, false, kAxisWidth, kRule);
  }
  for (size_t j = 0; j < n; ++j) {
    const double theta = angle(j);
    page.LineTo({{cx, cy}, OnSpoke(cx, cy, radius, theta)}, kAxisWidth, kRule);
    const std::string label = Fit(chart.categories[j], false, 7.5, lw);
    const double width = TextWidth(label, false, 7.5);
    const double ax = cx + 1.08 * radius * std::sin(theta);
    // Labels to the right of the centre start at the anchor, those to the left end there, and
    // those within a point of the centre line are centred. The clamp then keeps them inside the
    // box.
    double start = ax - width / 2;
    if (ax > cx + 1) start = ax;
    if (ax < cx - 1) start = ax - width;
    start = std::max(box.x, std::min(start, box.x + box.w - width));
    const double baseline =
        std::max(box.y + 8, std::min(cy - 1.08 * radius * std::cos(theta) + 3, box.y + box.h - 1));
    page.Text(false, label, start, baseline, 7.5, kMuted);
  }
}

// Ten steps at most: the first eight, the sum of the rest but the last, and the last.
std::vector<answer::Step> WaterfallSteps(const std::vector<answer::Step>& steps) {
  constexpr size_t kMaxSteps = 10;
  constexpr size_t kKeptFirst = 8;
  if (steps.size() <= kMaxSteps) return steps;
  std::vector<answer::Step> kept(steps.begin(), steps.begin() + kKeptFirst);
  double rest = 0;
  // With 12 steps the first eight stay, steps 9 to 11 are added up here and step 12 closes the
  // chart, ten bars in all.
  for (size_t i = kKeptFirst; i + 1 < steps.size(); ++i) rest += steps[i].value;
  // The sign of the sum picks the kind, so that figure and colour follow it: 5, -8 and 1 give -2,
  // a fall.
  kept.push_back({.label = "Other steps", .value = rest, .kind = rest < 0 ? "down" : "up"});
  kept.push_back(steps.back());
  return kept;
}

// The two ends of a bar in value units. For a fall `to` lies below `from`, so users take the min
// and max.
struct Span {
  double from = 0, to = 0;
};

bool IsTotal(const answer::Step& step) { return step.kind == "start" || step.kind == "end"; }

std::vector<Span> WaterfallSpans(const std::vector<answer::Step>& steps) {
  std::vector<Span> spans;
  double running = 0;
  for (const answer::Step& step : steps) {
    // Totals stand on zero and reset the running sum, while changes float from it: start 100, up
    // 20, down -30 and end 90 give 0 to 100, 100 to 120, 120 to 90 and 0 to 90.
    if (IsTotal(step)) {
      spans.push_back({0, step.value});
      running = step.value;
    } else {
      spans.push_back({running, running + step.value});
      running += step.value;
    }
  }
  return spans;
}

std::string StepFigure(const answer::Step& step, const answer::Unit& unit,
                       const packs::RegionFacts& region) {
  if (step.kind == "up") return "+" + unit.Short(step.value, region);
  // The value's own sign is dropped, so a fall of -30 shows one minus and not two.
  if (step.kind == "down") return "\u2212" + unit.Short(std::abs(step.value), region);
  return unit.Short(step.value, region);
}

const Colour& StepColour(const answer::Step& step) {
  if (step.kind == "down") return kNegative;
  if (IsTotal(step)) return kInk;
  return Accent();
}

}  // namespace

const Colour& SeriesColour(size_t i) {
  static constexpr std::array<Colour, 8> kSeries = {{
      {0.039, 0.561, 0.51},
      {0.922, 0.408, 0.204},
      {0.165, 0.471, 0.839},
      {0.929, 0.631, 0},
      {0.91, 0.482, 0.643},
      {0.29, 0.227, 0.655},
      {0.373, 0.561, 0.122},
      {0.541, 0.416, 0.31},
  }};
  return kSeries[i % kSeries.size()];
}

std::vector<Xy> Arc(double cx, double cy, double r, double a0, double a1) {
  // The turn is cut into one piece more than three-degree steps need: 10 degrees give k = 4, so
  // five pieces of 2 degrees and six points, both ends included. A zero sweep still gives two
  // points and no division by zero.
  const auto k = static_cast<int>(std::ceil(std::abs(a1 - a0) / kStepAngle));
  std::vector<Xy> points;
  points.reserve(static_cast<size_t>(k) + 2);
  for (int i = 0; i <= k + 1; ++i) {
    points.push_back(OnSpoke(cx, cy, r, a0 + i * (a1 - a0) / (k + 1)));
  }
  return points;
}

void DrawPie(Page& page, bool donut, const ValueParts& value, const Box& box) {
  const answer::Chart& chart = *value.chart;
  const auto& values = chart.series[0].values;
  const size_t n = std::min(values.size(), chart.categories.size());
  double total = 0;
  for (size_t i = 0; i < n; ++i) {
    // Only positive values count, here and in the slices alike, so the sweeps add up to a full
    // turn.
    if (values[i] && *values[i] > 0) total += *values[i];
  }
  if (n == 0 || total <= 0) return DrawBars(page, value, box);
  // In a 354 by 144 box this is min(70, 77.88) = 70; the limit by width leaves room for the legend
  // on the right.
  const double r = std::min(box.h / 2 - 2, 0.22 * box.w);
  const double cx = box.x + r + 2;
  const double cy = box.y + box.h / 2;
  double start = 0;
  for (size_t i = 0; i < n; ++i) {
    if (!values[i] || *values[i] <= 0) continue;
    const double sweep = *values[i] * kFullTurn / total;
    // Starting at the centre makes the closed path a wedge. Values 30 and 10 sweep 270 and 90
    // degrees.
    std::vector<Xy> slice = {{cx, cy}};
    for (const Xy& point : Arc(cx, cy, r, start, start + sweep)) slice.push_back(point);
    page.Poly(slice, true, 0, SliceColour(chart, i));
    start += sweep;
  }
  if (donut) DrawDonutMiddle(page, value, total, cx, cy, r);
  DrawPieLegend(page, value, box, n, total, cx, cy, r);
}

void DrawRadar(Page& page, const ValueParts& value, const Box& box) {
  const answer::Chart& chart = *value.chart;
  const size_t n = chart.categories.size();
  // Fewer than three spokes enclose no area.
  if (n < 3) return DrawBars(page, value, box);
  double top = 0;
  for (const answer::Series& series : chart.series) {
    for (const auto& v : series.values) {
      if (v) top = std::max(top, *v);
    }
  }
  const double lw = std::min(0.22 * box.w, 90.0);
  const double radius = std::min(box.h / 2 - 12, box.w / 2 - lw - 6);
  if (radius < 20) return DrawBars(page, value, box);
  const double cx = box.x + box.w / 2;
  const double cy = box.y + box.h / 2;
  DrawRadarGrid(page, chart, box, cx, cy, radius, lw);
  // Keeps the division below away from zero; the polygons then collapse onto the centre.
  if (top <= 0) top = 1;
  for (size_t i = 0; i < chart.series.size() && i < kMaxRadarSeries; ++i) {
    const auto& values = chart.series[i].values;
    std::vector<Xy> points;
    for (size_t j = 0; j < n && j < values.size(); ++j) {
      // Missing and negative values sit at the centre, so the other corners keep their spokes.
      const double v = values[j] ? std::max(0.0, *values[j]) : 0;
      points.push_back(OnSpoke(cx, cy, radius * v / top,
                               static_cast<double>(j) * kFullTurn / static_cast<double>(n)));
    }
    page.Poly(points, false, 1.4, SeriesColour(i));
  }
}

void DrawHistogram(Page& page, const ValueParts& value, const Box& box) {
  const answer::Chart& chart = *value.chart;
  if (chart.bins.empty()) return DrawBars(page, value, box);
  const answer::Unit unit = FigureUnit(value);
  double top = 0;
  for (const answer::BinCount& bin : chart.bins) top = std::max(top, bin.count);
  if (top <= 0) top = 1;
  const answer::Unit counts{.kind = "number", .style = unit.style, .decimals = 0};
  const std::string count_label = counts.Short(top, value.region);
  const double lw = std::min(TextWidth(count_label, false, 7.5) + 6, 0.3 * box.w);
  const double px = box.x + lw;
  const double ph = box.h - 22;
  const double by = box.y + 6 + ph;
  const double pw = box.w - lw - 2;
  page.LineTo({{px, by}, {px + pw, by}}, kAxisWidth, kRule);
  page.TextRight(false, Fit(count_label, false, 7.5, lw - 6), px - 4, box.y + 12, 7.5, kMuted);
  const double slot = pw / static_cast<double>(chart.bins.size());
  for (size_t i = 0; i < chart.bins.size(); ++i) {
    const double height = chart.bins[i].count * ph / top;
    // The sign is tested before the cast, since -1 as a size_t would be a huge index; a negative
    // highlight marks no bin.
    const bool highlighted = chart.highlight >= 0 && static_cast<size_t>(chart.highlight) == i;
    // The 0.4 on either side leaves a gap between bars, and the 0.6 minimum keeps them visible
    // when many bins make the slots narrow.
    page.Rect(true, px + static_cast<double>(i) * slot + 0.4, by - height,
              std::max(slot - 0.8, 0.6), height, highlighted ? Accent() : kHistogramBar);
  }
  // Only the two outer edges are labelled, which takes the bins to be in ascending order. Each
  // label gets less than half the width, so the two do not meet.
  page.Text(false, Fit(unit.Short(chart.bins.front().from, value.region), false, 7.5, pw / 2 - 4),
            px, by + 11, 7.5, kMuted);
  page.TextRight(false, Fit(unit.Short(chart.bins.back().to, value.region), false, 7.5, pw / 2 - 4),
                 px + pw, by + 11, 7.5, kMuted);
}

void DrawScatter(Page& page, const ValueParts& value, const Box& box) {
  const answer::Chart& chart = *value.chart;
  if (chart.points.empty()) return;
  const answer::Unit& y_unit = chart.unit;
  const answer::Unit& x_unit = chart.x_unit ? *chart.x_unit : chart.unit;
  double min_x = chart.points[0].x, max_x = min_x, min_y = chart.points[0].y, max_y = min_y;
  double max_size = 0;
  for (const answer::Point& p : chart.points) {
    min_x = std::min(min_x, p.x), max_x = std::max(max_x, p.x);
    min_y = std::min(min_y, p.y), max_y = std::max(max_y, p.y);
    if (p.size) max_size = std::max(max_size, std::abs(*p.size));
  }
  // A range of a single value is widened by 1, so that the divisions below do not divide by zero;
  // the markers then lie against the left or lower edge.
  if (min_x == max_x) max_x = min_x + 1;
  if (min_y == max_y) max_y = min_y + 1;
  const std::string top_label = y_unit.Short(max_y, value.region);
  const std::string bottom_label = y_unit.Short(min_y, value.region);
  const double lw =
      std::min(std::max(TextWidth(top_label, false, 7.5), TextWidth(bottom_label, false, 7.5)) + 6,
               0.3 * box.w);
  const double px = box.x + lw, pt = box.y + 8, ph = box.h - 26, by = pt + ph, pw = box.w - lw - 8;
  page.LineTo({{px, pt}, {px, by}, {px + pw, by}}, kAxisWidth, kRule);
  page.TextRight(false, Fit(top_label, false, 7.5, lw - 6), px - 4, pt + 4, 7.5, kMuted);
  page.TextRight(false, Fit(bottom_label, false, 7.5, lw - 6), px - 4, by, 7.5, kMuted);
  page.Text(false, Fit(x_unit.Short(min_x, value.region), false, 7.5, pw / 3), px, by + 11, 7.5,
            kMuted);
  page.TextRight(false, Fit(x_unit.Short(max_x, value.region), false, 7.5, pw / 3), px + pw,
                 by + 11, 7.5, kMuted);
  if (!chart.x_label.empty()) {
    const std::string label = Fit(chart.x_label, false, 7.5, pw / 3);
    page.Text(false, label, px + pw / 2 - TextWidth(label, false, 7.5) / 2, by + 11, 7.5, kMuted);
  }
  for (const answer::Point& p : chart.points) {
    // The root makes a bubble's area, rather than its radius, grow roughly with size: a quarter of
    // the largest size gives 2 + 9 * 0.5 = 6.5, the largest 11.
    const double rad = chart.type == "bubble" && p.size && max_size > 0
                           ? 2 + 9 * std::sqrt(std::abs(*p.size) / max_size)
                           : 2.2;
    // The clamp by the radius keeps markers at the ends of the range whole inside the plot.
    const double x =
        std::max(px + rad, std::min(px + (p.x - min_x) * pw / (max_x - min_x), px + pw - rad));
    const double y =
        std::max(pt + rad, std::min(by - (p.y - min_y) * ph / (max_y - min_y), by - rad));
    page.Poly(Arc(x, y, rad, 0, kFullTurn), true, 0, SeriesColour(0));
  }
}

void DrawWaterfall(Page& page, const ValueParts& value, const Box& box) {
  const answer::Chart& chart = *value.chart;
  const answer::Unit unit = FigureUnit(value);
  const std::vector<answer::Step> steps = WaterfallSteps(chart.steps);
  if (steps.empty()) return;
  const std::vector<Span> spans = WaterfallSpans(steps);
  double hi = std::max(spans[0].from, spans[0].to);
  // A total counts with its value and not with the zero it stands on; otherwise any positive total
  // would pull lo to zero and the axis could not be cut.
  double lo = IsTotal(steps[0]) ? steps[0].value : std::min(spans[0].from, spans[0].to);
  for (size_t j = 0; j < steps.size(); ++j) {
    hi = std::max(hi, std::max(spans[j].from, spans[j].to));
    lo = std::min(lo, IsTotal(steps[j]) ? steps[j].value : std::min(spans[j].from, spans[j].to));
  }
  // With lo 90 and hi 120 the axis starts at 90 - 18 = 72; with lo 10 and hi 100 the difference is
  // negative and it starts at 0.
  const double base = lo > 0 ? std::max(0.0, lo - 0.6 * (hi - lo)) : 0;
  // Also keeps the division in pos away from zero.
  if (hi - base <= 0) return;
  // The plot gives up 11 points for each title that is present and 10 for the note about a cut
  // axis.
  const double vl = chart.value_label.empty() ? 0 : 11;
  const double cl = chart.category_label.empty() ? 0 : 11;
  const double note = base > 0 ? 10 : 0;
  const double px = box.x + vl, pt = box.y + 11, pb = box.y + box.h - 12 - cl - note,
               pw = box.w - vl;
  TitleLeft(page, chart.value_label, box.x, pt, pb);
  TitleUnder(page, chart.category_label, px, px + pw, pb + 21);
  page.LineTo({{px, pt}, {px, pb}}, kAxisWidth, kRule);
  const double slot = pw / static_cast<double>(steps.size());
  const double bw = std::min(0.62 * slot, 46.0);
  auto pos = [&](double v) { return pb - (v - base) * (pb - pt) / (hi - base); };
  for (size_t j = 0; j < steps.size(); ++j) {
    const double left = px + static_cast<double>(j) * slot + (slot - bw) / 2;
    const double top = pos(std::max(spans[j].from, spans[j].to));
    // A total reaches down to 0, which lies below a cut axis, so its lower end is raised to base.
    const double bottom = pos(std::max(base, std::min(spans[j].from, spans[j].to)));
    // The 0.8 minimum keeps a step of zero visible as a thin line.
    page.Rect(true, left, top, bw, std::max(bottom - top, 0.8), StepColour(steps[j]));
    const std::string figure = Fit(StepFigure(steps[j], unit, value.region), false, 7.5, slot);
    page.Text(false, figure, left + bw / 2 - TextWidth(figure, false, 7.5) / 2, top - 3, 7.5, kInk);
    const std::string label = Fit(steps[j].label, false, 7.5, slot - 2);
    page.Text(false, label, left + bw / 2 - TextWidth(label, false, 7.5) / 2, pb + 10, 7.5, kMuted);
  }
  // Drawn after the bars, so that they do not cover the axis.
  page.LineTo({{px, pb}, {px + pw, pb}}, kAxisWidth, kRule);
  if (base > 0) {
    const std::string text =
        "The axis starts at " + unit.Short(base, value.region) + " so the changes show.";
    page.Text(false, Fit(text, false, 7, pw), px, pb + 21 + cl, 7, kMuted);
  }
}

}  // namespace ks::docs::pdf
