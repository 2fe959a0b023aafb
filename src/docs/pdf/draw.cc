/*
 * Draws a value as large figures, a table, bars or a line inside a box, and hands the other chart
 * types to the drawings of charts.h. Control enters at DrawValue, which tests kind and chart type
 * in a fixed order and passes page, value and box on unchanged. Bars and line measure their number
 * texts first, because the plot gets the width those leave over. Coordinates are points with y
 * growing downwards, and the functions keep no state between calls.
 */
#include "docs/pdf/draw.h"

#include <absl/strings/str_format.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "docs/pdf/charts.h"
#include "docs/pdf/font.h"
#include "docs/pdf/text_layout.h"

namespace ks::docs::pdf {
namespace {

constexpr size_t kMaxFigureTiles = 4;
constexpr size_t kMaxBars = 8;
constexpr size_t kMaxTableColumns = 5;
constexpr double kAxisWidth = 0.6;
constexpr double kTitleRoom = 11;  // taken off a side that carries an axis title

const Colour& ToneColour(std::string_view tone) {
  if (tone == "down") return kNegative;
  if (tone == "up") return Accent();
  return kMuted;
}

bool HasSeries(const answer::Chart& chart) { return !chart.series.empty(); }

// Needs at least one tile, which DrawFigures checks. The box is shared among the tiles drawn:
// three in a width of 354 get columns of 118 and texts of at most 112.
void DrawFigureTiles(Page& page, const std::vector<answer::Tile>& tiles, const Box& box) {
  const size_t n = std::min(tiles.size(), kMaxFigureTiles);
  const double column = box.w / static_cast<double>(n);
  for (size_t i = 0; i < n; ++i) {
    const answer::Tile& tile = tiles[i];
    const double left = box.x + static_cast<double>(i) * column;
    page.Text(false, Fit(tile.label, false, 8.5, column - 6), left, box.y + 12, 8.5, kMuted);
    page.Text(true, Fit(tile.text, true, 20, column - 6), left, box.y + 38, 20, Accent());
    if (!tile.delta.empty()) {
      page.Text(false, Fit(tile.delta, false, 9, column - 6), left, box.y + 54, 9,
                ToneColour(tile.tone));
    }
  }
}

// Which categories the bars show: the first n, or, when the last category gathers the rest and
// some were left out, the first n - 1 and that last one.
std::vector<size_t> ShownCategories(const answer::Chart& chart, size_t n, bool others_cover) {
  std::vector<size_t> shown(n);
  for (size_t i = 0; i < n; ++i) shown[i] = i;
  // With 12 categories and n = 8 this gives rows 0 to 6 and then 11. n must be at least 1.
  if (others_cover && chart.categories.size() > n) shown[n - 1] = chart.categories.size() - 1;
  return shown;
}

struct BarsExtent {
  double label_width = 0;
  double value_width = 0;
  double greatest = 0;  // absolute
};

// Measures only the rows to be drawn, so a category left out cannot shorten the bars. Each index
// must be valid in both the categories and the first series.
BarsExtent MeasureBars(const ValueParts& value, const std::vector<size_t>& shown,
                       const answer::Unit& unit) {
  const answer::Chart& chart = *value.chart;
  BarsExtent extent;
  for (size_t index : shown) {
    extent.label_width = std::max(extent.label_width, TextWidth(chart.categories[index], false, 8));
    const std::optional<double>& v = chart.series[0].values[index];
    if (!v) continue;
    extent.greatest = std::max(extent.greatest, std::abs(*v));
    extent.value_width =
        std::max(extent.value_width, TextWidth(unit.Short(*v, value.region), false, 8));
  }
  return extent;
}

// Needs two or more values and hi above lo, since it divides by both spans. With lo 10, hi 20 and
// ph 100, a 15 lands 50 above bottom.
std::vector<Xy> LinePoints(const std::vector<std::optional<double>>& values, double px, double pw,
                           double bottom, double ph, double lo, double hi) {
  std::vector<Xy> points;
  const double steps = static_cast<double>(values.size() - 1);
  for (size_t i = 0; i < values.size(); ++i) {
    // A missing value still uses up its step, so later points keep their place and the line runs
    // straight across the gap.
    if (!values[i]) continue;
    points.push_back(
        {px + static_cast<double>(i) * pw / steps, bottom - (*values[i] - lo) * ph / (hi - lo)});
  }
  return points;
}

// The cells of one table row, placed as the header's: the first left-aligned, the rest right.
void DrawTableRow(Page& page, const std::vector<std::string>& texts, bool bold, const Box& box,
                  double column_width, double baseline) {
  for (size_t k = 0; k < texts.size(); ++k) {
    const std::string text = Fit(texts[k], bold, 8, column_width - 4);
    if (k == 0) {
      page.Text(bold, text, box.x, baseline, 8, kInk);
    } else {
      page.TextRight(bold, text, box.x + static_cast<double>(k + 1) * column_width - 2, baseline, 8,
                     kInk);
    }
  }
}

}  // namespace

std::string PlainNumber(double x) {
  // Also turns negative zero into 0, which would otherwise print as "-0".
  if (x == 0 || !std::isfinite(x)) x = 0;
  char buffer[400];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed);
  return std::string(buffer, result.ptr);
}

void DrawValue(Page& page, std::string_view kind, const ValueParts& value, const Box& box) {
  const answer::Chart* chart = value.chart ? &*value.chart : nullptr;
  // A "number" kind wins over whatever chart the value carries.
  if (kind == "number" || (chart != nullptr && chart->type == "tiles"))
    return DrawFigures(page, value, box);
  if (kind == "table" && value.table) return DrawTable(page, value, box);
  if (chart != nullptr) {
    const std::string& type = chart->type;
    if ((type == "pie" || type == "donut") && HasSeries(*chart))
      return DrawPie(page, type == "donut", value, box);
    if (type == "radar" && HasSeries(*chart)) return DrawRadar(page, value, box);
    if (type == "waterfall" && !chart->steps.empty()) return DrawWaterfall(page, value, box);
    if (type == "histogram") return DrawHistogram(page, value, box);
    if (type == "scatter" || type == "bubble") return DrawScatter(page, value, box);
    if (type == "line" && HasSeries(*chart)) return DrawLine(page, value, box);
    // Types not named above end here, as does a waterfall that has series but no steps. Without
    // series or categories the table is next, then the figures.
    if (HasSeries(*chart) && !chart->categories.empty()) return DrawBars(page, value, box);
  }
  if (value.table) return DrawTable(page, value, box);
  DrawFigures(page, value, box);
}

void DrawFigures(Page& page, const ValueParts& value, const Box& box) {
  if (value.chart && !value.chart->tiles.empty())
    return DrawFigureTiles(page, value.chart->tiles, box);
  // The given text goes first, then the number with its unit, then a dash, so the figure is not
  // left blank.
  std::string figure = value.value_text;
  if (figure.empty() && value.value) figure = FigureUnit(value).Short(*value.value, value.region);
  if (figure.empty()) figure = "\u2014";
  page.Text(true, Fit(figure, true, 28, box.w), box.x, box.y + 40, 28, Accent());
  if (!value.period.empty()) {
    page.Text(false, Fit(value.period, false, 9, box.w), box.x, box.y + 58, 9, kMuted);
  }
}

void DrawBars(Page& page, const ValueParts& value, const Box& box) {
  if (!value.chart || !HasSeries(*value.chart)) return;
  const answer::Chart& chart = *value.chart;
  const auto& values = chart.series[0].values;
  const size_t n = std::min({values.size(), chart.categories.size(), kMaxBars});
  if (n == 0) return;
  // The gathered rest is the last category, so it can have a row only if the series reaches that
  // index.
  const bool others_cover = chart.others && values.size() >= chart.categories.size();
  const bool left_out = chart.categories.size() > n;
  const std::vector<size_t> shown = ShownCategories(chart, n, others_cover);
  const answer::Unit unit = FigureUnit(value);
  const BarsExtent extent = MeasureBars(value, shown, unit);

  double w = box.w, h = box.h, lx = box.x;
  if (!chart.category_label.empty()) w -= kTitleRoom, lx += kTitleRoom;
  if (!chart.value_label.empty()) h -= kTitleRoom;
  const double lw = std::min(extent.label_width, 0.4 * w);
  // Rows shrink to fit, from 18 at most: 8 rows in a height of 144, with 12 kept for the line
  // below them, get 132 / 8 = 16.5.
  const double rh = std::min(18.0, (left_out ? h - 12 : h) / static_cast<double>(n));
  // The bars get what labels and numbers leave over, but at least 10: with w = 354, labels of 60
  // and numbers of 30 that is 354 - 66 - 36 = 252.
  const double bm = std::max(10.0, w - (lw + 6) - (6 + extent.value_width));
  const double bx = lx + lw + 6;
  const size_t last_category = chart.categories.size() - 1;
  for (size_t i = 0; i < n; ++i) {
    const size_t index = shown[i];
    const double top = box.y + static_cast<double>(i) * rh;
    page.Text(false, Fit(chart.categories[index], false, 8, lw), lx, top + 0.7 * rh, 8, kInk);
    const std::optional<double>& v = values[index];
    if (!v) continue;
    // The absolute value sets the length, so a negative bar also grows to the right. Small and
    // zero values keep a sliver of 0.8; the test on greatest avoids dividing by zero.
    const double length =
        extent.greatest == 0 ? 0.8 : std::max(0.8, std::abs(*v) * bm / extent.greatest);
    // Soft goes before the negative colour. A negative highlight means none is set; otherwise all
    // bars but the highlighted one are soft.
    const bool soft = (others_cover && index == last_category) ||
                      (chart.highlight >= 0 && static_cast<size_t>(chart.highlight) != index);
    page.Rect(true, bx, top + 0.18 * rh, length, 0.64 * rh,
              soft     ? kSoft
              : *v < 0 ? kNegative
                       : Accent());
    page.Text(false, unit.Short(*v, value.region), bx + length + 4, top + 0.7 * rh, 8, kInk);
  }
  const double rows_end = box.y + static_cast<double>(n) * rh;
  page.LineTo({{bx, box.y}, {bx, rows_end}}, kAxisWidth, kRule);
  double bottom = rows_end;
  if (left_out) {
    const std::string more = absl::StrFormat("and %d more", chart.categories.size() - n);
    page.Text(false, Fit(more, false, 7.5, w), lx, rows_end + 10, 7.5, kMuted);
    bottom = rows_end + 12;
  }
  TitleLeft(page, chart.category_label, box.x, box.y, rows_end);
  TitleUnder(page, chart.value_label, bx, lx + w, bottom + 9);
}

void DrawLine(Page& page, const ValueParts& value, const Box& box) {
  if (!value.chart || !HasSeries(*value.chart)) return;
  const answer::Chart& chart = *value.chart;
  const auto& values = chart.series[0].values;
  if (values.size() < 2) return DrawBars(page, value, box);
  std::optional<double> lo, hi;
  for (const auto& v : values) {
    if (!v) continue;
    lo = lo ? std::min(*lo, *v) : *v;
    hi = hi ? std::max(*hi, *v) : *v;
  }
  if (!lo) return;
  // A flat series would leave a range of zero to divide by. Widened upwards, it lies on the bottom
  // axis: all 5s are drawn on a scale from 5 to 6.
  if (*lo == *hi) hi = *lo + 1;
  const answer::Unit unit = FigureUnit(value);
  const double vt = chart.value_label.empty() ? 0 : kTitleRoom;
  const std::string hi_text = unit.Short(*hi, value.region);
  const std::string lo_text = unit.Short(*lo, value.region);
  // Long scale texts are cut at 40% of the box width so that they cannot crowd out the plot. The 6
  // covers the gaps beside them.
  const double aw = std::min(
      std::max(TextWidth(hi_text, false, 7.5), TextWidth(lo_text, false, 7.5)) + 6, 0.4 * box.w);
  const double top = box.y + 10;
  // Keeps 10 points free above the plot and 14 below for the category labels: a height of 144
  // leaves 120, or 109 with a category title.
  const double ph = box.h - 24 - (chart.category_label.empty() ? 0 : kTitleRoom);
  const double bottom = top + ph;
  const double px = box.x + vt + aw;
  const double pw = box.w - vt - aw - 4;
  TitleLeft(page, chart.value_label, box.x, top, bottom);
  TitleUnder(page, chart.category_label, px, px + pw, bottom + 22);
  page.LineTo({{px, top}, {px, bottom}, {px + pw, bottom}}, kAxisWidth, kRule);
  page.TextRight(false, Fit(hi_text, false, 7.5, aw - 6), px - 4, top + 6, 7.5, kMuted);
  page.TextRight(false, Fit(lo_text, false, 7.5, aw - 6), px - 4, bottom, 7.5, kMuted);
  page.LineTo(LinePoints(values, px, pw, bottom, ph, *lo, *hi), 1.6, Accent());
  if (!chart.categories.empty()) {
    page.Text(false, Fit(chart.categories.front(), false, 7.5, pw / 2 - 4), px, bottom + 11, 7.5,
              kMuted);
    page.TextRight(false, Fit(chart.categories.back(), false, 7.5, pw / 2 - 4), px + pw,
                   bottom + 11, 7.5, kMuted);
  }
}

void DrawTable(Page& page, const ValueParts& value, const Box& box) {
  if (!value.table) return;
  const answer::AnswerTable& table = *value.table;
  const size_t c = std::min(table.columns.size(), kMaxTableColumns);
  if (c == 0) return;
  const double cw = box.w / static_cast<double>(c);
  std::vector<std::string> header;
  for (size_t k = 0; k < c; ++k) header.push_back(table.columns[k].label);
  DrawTableRow(page, header, true, box, cw, box.y + 9);
  page.LineTo({{box.x, box.y + 12}, {box.x + box.w, box.y + 12}}, kAxisWidth, kRule);
  // Rows are 13 high and the header takes one: a height of 144 gives 11 - 1 = 10. A box lower than
  // 13 gives -1, so the count stays signed until it is raised to 0.
  const auto room = static_cast<int64_t>(std::floor(box.h / 13)) - 1;
  const size_t shown = std::min(table.rows.size(), static_cast<size_t>(std::max<int64_t>(room, 0)));
  for (size_t r = 1; r <= shown; ++r) {
    const auto& row = table.rows[r - 1];
    std::vector<std::string> cells;
    // A row with fewer cells than the header leaves its last columns blank.
    for (size_t k = 0; k < c && k < row.size(); ++k) {
      cells.push_back(CellText(row[k], table.columns[k], value.region));
    }
    DrawTableRow(page, cells, false, box, cw, box.y + 9 + 13 * static_cast<double>(r));
  }
  if (table.rows.size() > shown) {
    page.Text(false, absl::StrFormat("and %d more rows", table.rows.size() - shown), box.x,
              box.y + 9 + 13 * static_cast<double>(shown + 1), 7.5, kMuted);
  }
}

void TitleUnder(Page& page, std::string_view s, double x0, double x1, double y) {
  if (s.empty() || x0 >= x1) return;
  const std::string title = Fit(s, false, 7.5, x1 - x0);
  page.Text(false, title, (x0 + x1) / 2 - TextWidth(title, false, 7.5) / 2, y, 7.5, kMuted);
}

void TitleLeft(Page& page, std::string_view s, double x, double y0, double y1) {
  if (s.empty() || y0 >= y1) return;
  const std::string title = Fit(s, false, 7.5, y1 - y0);
  const double width = TextWidth(title, false, 7.5);
  // Upward text starts at its lower end: between 10 and 130 a title 40 long starts at 130 - 40 =
  // 90. The baseline moves right by the ascent, given in thousandths of the type size, to put the
  // letter tops at x.
  page.TextUp(title, x + Fonts().regular.ascent * 7.5 / 1000, y1 - (y1 - y0 - width) / 2, 7.5,
              kMuted);
}

std::string CellText(const nlohmann::json& cell, const answer::TableColumn& column,
                     const packs::RegionFacts& region) {
  if (cell.is_null()) return "";
  if (cell.is_number()) {
    const double v = cell.get<double>();
    // The number is taken as a percentage already, not a fraction, and keeps one decimal: 12.34
    // becomes "12.3%" and 5 becomes "5%".
    if (column.role == "change_pct" || column.role == "share_pct") {
      return PlainNumber(std::round(v * 10) / 10) + "%";
    }
    return column.unit ? column.unit->Short(v, region) : PlainNumber(v);
  }
  if (cell.is_string()) return cell.get<std::string>();
  if (cell.is_boolean()) return cell.get<bool>() ? "true" : "false";
  return cell.dump();
}

}  // namespace ks::docs::pdf
