#include "answer/apply_chart.h"

#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "answer/ascii.h"
#include "answer/chart.h"
#include "answer/figure_names.h"
#include "answer/units.h"
#include "base/strings.h"

namespace ks::answer {
namespace {

using Json = nlohmann::json;

constexpr size_t kMaxPoints = 1000;
constexpr size_t kMaxSlices = 8;
constexpr std::string_view kOthers = "Others";

struct PointSet {
  std::vector<Point> points;
  std::vector<std::string> labels;
  Unit x_unit, y_unit, size_unit;
};

std::string CountText(double count, const RegionFacts& region) {
  Unit unit;
  unit.kind = "number";
  unit.style = "indian";
  return unit.Full(count, region);
}

std::optional<double> CellNumber(const Json& value) {
  if (value.is_number()) return value.get<double>();
  if (value.is_boolean()) return value.get<bool>() ? 1.0 : 0.0;
  if (value.is_string()) {
    try {
      size_t used = 0;
      const std::string& text = value.get_ref<const std::string&>();
      const double number = std::stod(text, &used);
      if (used == text.size() && std::isfinite(number)) return number;
    } catch (const std::invalid_argument&) {
      // Not a number: the value is not plotted.
    } catch (const std::out_of_range&) {
      // Beyond a double: not plotted either.
    }
  }
  return std::nullopt;
}

std::string Items(const Choices& choices, const VTable* table) {
  if (choices.groupings.empty()) return "rows";
  return Plural(Lower(ChatOf(table, choices.groupings.front().column)));
}

PointSet ListPoints(const Choices& choices, const std::vector<plugin::Row>& raw_rows,
                    const VTable* table, const RegionFacts& region) {
  PointSet set;
  std::vector<size_t> places;
  std::vector<Unit> units;
  for (size_t place = 0; place < choices.columns.size(); ++place) {
    const VColumn* column = table ? table->Column(choices.columns[place]) : nullptr;
    if (column == nullptr || column->kind != "number") continue;
    places.push_back(place);
    set.labels.push_back(column->chat);
    const VColumn::Shown shown = column->ColumnFormat();
    Measure as_figure;
    as_figure.format = shown.format;
    as_figure.currency = shown.currency;
    units.push_back(UnitOf(as_figure, region));
  }
  if (places.size() < 2) return set;
  set.x_unit = units[0];
  set.y_unit = units[1];
  if (units.size() > 2) set.size_unit = units[2];
  for (const plugin::Row& row : raw_rows) {
    if (row.size() <= places.back()) continue;
    const std::optional<double> x = CellNumber(row[places[0]]);
    const std::optional<double> y = CellNumber(row[places[1]]);
    if (!x || !y) continue;
    Point point;
    point.x = *x;
    point.y = *y;
    if (places.size() > 2) point.size = CellNumber(row[places[2]]);
    set.points.push_back(std::move(point));
  }
  return set;
}

PointSet KeyedPoints(const Choices& choices, const std::vector<PivotRow>& rows,
                     const std::vector<Unit>& units) {
  PointSet set;
  for (const Measure& measure : choices.measures) set.labels.push_back(measure.name);
  if (set.labels.size() < 2 || units.size() < 2) return set;
  set.x_unit = units[0];
  set.y_unit = units[1];
  if (units.size() > 2) set.size_unit = units[2];
  for (const PivotRow& row : rows) {
    if (row.cur.size() < 2 || !row.cur[0] || !row.cur[1]) continue;
    Point point;
    point.label = absl::StrJoin(row.labels, " \u00B7 ");
    point.x = *row.cur[0];
    point.y = *row.cur[1];
    if (row.cur.size() > 2) point.size = row.cur[2];
    set.points.push_back(std::move(point));
  }
  return set;
}

std::string_view Strength(double size) {
  if (size >= 0.7) return "strongly";
  if (size >= 0.4) return "somewhat";
  return "weakly";
}

class Applier {
 public:
  Applier(Shaped& shaped, const Choices& choices, const RegionFacts& region)
      : shaped_(shaped), chart_(*shaped.chart), choices_(choices), region_(region) {}

  void Refuse(std::string_view reason) {
    shaped_.notes.push_back(
        StrCat(ChartLabel(choices_.chart), ": ", reason, " This answer keeps its usual chart."));
  }

  void Bars() {
    if (chart_.type == "line") {
      chart_.type = chart_.series.size() == 1 ? "bars" : "grouped_bars";
    } else if (chart_.type == "share_bar") {
      chart_.type = "bars";
    } else if (chart_.type != "grouped_bars" && chart_.type != "change_bars") {
      Refuse("it needs figures for several items or dates.");
    }
  }

  void Line() {
    if (chart_.type != "bars" && chart_.type != "grouped_bars" && chart_.type != "share_bar") {
      Refuse("it needs figures for several items or dates.");
      return;
    }
    if (chart_.others) {
      if (!chart_.categories.empty()) chart_.categories.pop_back();
      if (!chart_.series.empty() && !chart_.series[0].values.empty()) {
        chart_.series[0].values.pop_back();
      }
      chart_.others = false;
    }
    if (chart_.categories.size() < 2) {
      Refuse("it needs at least two points.");
      return;
    }
    chart_.type = "line";
  }

  void Radar() {
    const bool fits_type = chart_.type == "bars" || chart_.type == "grouped_bars" ||
                           chart_.type == "line" || chart_.type == "share_bar";
    const size_t categories = chart_.categories.size();
    const size_t series = chart_.series.size();
    if (!fits_type || categories < 3 || categories > 16 || series < 1 || series > 6) {
      Refuse(
          "it needs 3 to 16 items (for example \"sales by region\"), with at most 6 figures or "
          "groups.");
      return;
    }
    for (const Series& one : chart_.series) {
      for (const auto& value : one.values) {
        if (value && *value < 0) {
          Refuse("it cannot show values below zero.");
          return;
        }
      }
    }
    chart_.type = "radar";
  }

  void Pie() {
    const bool fits = (chart_.type == "share_bar" || chart_.type == "bars") &&
                      chart_.series.size() == 1 && !chart_.categories.empty();
    if (!fits) {
      Refuse("it needs one figure split into parts, for example \"share of sales by region\".");
      return;
    }
    std::optional<Slices> slices = PieSlices(chart_.categories, chart_.series[0].values);
    if (!slices) {
      Refuse("it needs parts that are all positive.");
      return;
    }
    chart_.type = choices_.chart;
    chart_.others = chart_.others && slices->labels.back() == kOthers;
    chart_.categories = std::move(slices->labels);
    chart_.series[0].values.assign(slices->values.begin(), slices->values.end());
  }

  void Scatter(PointSet set, const std::string& items) {
    const bool bubble = choices_.chart == "bubble";
    if (set.labels.size() < (bubble ? 3u : 2u) || set.points.size() < 2) {
      Refuse(bubble ? "it needs three figures for each item, for example \"sales, discount and "
                      "orders by customer\"."
                    : "it needs two figures for each item, for example \"sales and discount by "
                      "customer\".");
      return;
    }
    if (set.points.size() > kMaxPoints) {
      shaped_.notes.push_back(
          absl::StrFormat("The first %d points are drawn; the table has them all.", kMaxPoints));
      set.points.resize(kMaxPoints);
    }
    const std::string& x_label = set.labels[0];
    const std::string& y_label = set.labels[1];
    chart_.type = choices_.chart;
    chart_.points = std::move(set.points);
    chart_.categories.clear();
    chart_.series.clear();
    chart_.others = false;
    chart_.highlight = -1;
    chart_.x_unit = set.x_unit;
    chart_.unit = set.y_unit;
    chart_.x_label = x_label;
    chart_.y_label = y_label;
    chart_.title = StrCat(y_label, " against ", LowerFirst(x_label));
    if (bubble) {
      chart_.size_unit = set.size_unit;
      chart_.size_label = set.labels[2];
    }
    const std::string count = CountText(static_cast<double>(chart_.points.size()), region_);
    shaped_.summary_chips = {{.label = "Points", .value = count, .tone = "neutral"}};
    shaped_.supporting = absl::StrFormat("Each point is one of %s %s: %s across, %s up.", count,
                                         items, LowerFirst(x_label), LowerFirst(y_label));
    if (bubble) shaped_.supporting += " Bigger bubbles: more " + LowerFirst(set.labels[2]) + ".";
    if (std::optional<double> r = Pearson(chart_.points)) {
      shaped_.headline = RelationHeadline(x_label, y_label, items, *r);
      const double size = std::fabs(*r);
      std::string together = "hardly at all";
      if (size >= 0.2) {
        together =
            StrCat(Strength(size), ": ", *r < 0 ? "one rises, the other falls" : "rise together");
      }
      shaped_.summary_chips.push_back(
          {.label = "Moving together", .value = together, .tone = "neutral"});
    } else {
      shaped_.headline = absl::StrFormat("%s against %s across %s.", UpperFirst(y_label),
                                         LowerFirst(x_label), items);
    }
  }

 private:
  Shaped& shaped_;
  Chart& chart_;
  const Choices& choices_;
  const RegionFacts& region_;
};

}  // namespace

void ApplyChart(Shaped& shaped, const Choices& choices, const QueryForm& query,
                const std::vector<PivotRow>& rows, const std::vector<plugin::Row>& raw_rows,
                const VTable* table, const RegionFacts& region) {
  const std::string& chosen = choices.chart;
  if (chosen.empty() || chosen == "table" || !shaped.chart || shaped.status != "ok" ||
      shaped.chart->type == chosen) {
    return;
  }
  Applier applier(shaped, choices, region);
  if (chosen == "histogram") {
    applier.Refuse(
        "it shows how one figure is spread; ask for example \"histogram of order value per "
        "customer\".");
  } else if (chosen == "scatter" || chosen == "bubble") {
    PointSet set;
    if (choices.output == "list") {
      set = ListPoints(choices, raw_rows, table, region);
    } else if (query.shape == "plain" && query.keys > 0) {
      set = KeyedPoints(choices, rows, shaped.units);
    }
    applier.Scatter(std::move(set), Items(choices, table));
  } else if (chosen == "bars") {
    applier.Bars();
  } else if (chosen == "line") {
    applier.Line();
  } else if (chosen == "radar") {
    applier.Radar();
  } else if (chosen == "pie" || chosen == "donut") {
    applier.Pie();
  }
}

std::optional<Slices> PieSlices(const std::vector<std::string>& categories,
                                const std::vector<std::optional<double>>& values) {
  std::vector<std::pair<std::string, double>> parts;
  double total = 0;
  double rest = 0;
  for (size_t i = 0; i < categories.size(); ++i) {
    if (i >= values.size() || !values[i]) continue;
    const double value = *values[i];
    if (value < 0) return std::nullopt;
    total += value;
    if (categories[i] == kOthers) {
      rest += value;
    } else {
      parts.emplace_back(categories[i], value);
    }
  }
  if (total == 0) return std::nullopt;
  std::stable_sort(parts.begin(), parts.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  if (parts.size() + (rest > 0 ? 1 : 0) > kMaxSlices) {
    for (size_t i = kMaxSlices - 1; i < parts.size(); ++i) rest += parts[i].second;
    parts.resize(kMaxSlices - 1);
  }
  Slices slices;
  for (auto& [label, value] : parts) {
    slices.labels.push_back(std::move(label));
    slices.values.push_back(value);
  }
  if (rest > 0) {
    slices.labels.emplace_back(kOthers);
    slices.values.push_back(rest);
  }
  return slices;
}

std::optional<double> Pearson(const std::vector<Point>& points) {
  if (points.size() < 3) return std::nullopt;
  const double n = static_cast<double>(points.size());
  double sx = 0, sy = 0, sxy = 0, sxx = 0, syy = 0;
  for (const Point& p : points) {
    sx += p.x;
    sy += p.y;
    sxy += p.x * p.y;
    sxx += p.x * p.x;
    syy += p.y * p.y;
  }
  const double denominator = std::sqrt(n * sxx - sx * sx) * std::sqrt(n * syy - sy * sy);
  if (denominator == 0 || std::isnan(denominator)) return std::nullopt;
  return (n * sxy - sx * sy) / denominator;
}

std::string RelationHeadline(std::string_view x_label, std::string_view y_label,
                             std::string_view items, double r) {
  const std::string y = UpperFirst(y_label);
  const std::string x = LowerFirst(x_label);
  const double size = std::fabs(r);
  if (size < 0.2) {
    return absl::StrFormat("%s and %s hardly move together across %s.", y, x, items);
  }
  if (r < 0) {
    return absl::StrFormat("%s falls as %s rises, %s, across %s.", y, x, Strength(size), items);
  }
  return absl::StrFormat("%s rises with %s, %s, across %s.", y, x, Strength(size), items);
}

}  // namespace ks::answer
