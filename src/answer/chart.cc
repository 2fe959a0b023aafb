/*
 * Finds the chart kind a question asks for, fits the rest of the choices to that kind, and writes
 * a finished chart as JSON. One table of kinds and labels decides which names are accepted, and
 * the word patterns use the same names. ReadChartWords only reports a kind and claims its words;
 * FitChart takes the kind from choices.chart and edits the choices in place, through FitScatter
 * and FitHistogram where the kind needs another shape. NextFigure supplies the figures a scatter
 * or bubble chart still lacks. The static tables are built on first use and only read afterwards.
 */
#include "answer/chart.h"

#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "answer/ascii.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer {
namespace {

using OJson = nlohmann::ordered_json;

// A kind as stored in choices.chart, with its display name. The label must not be empty, since
// FitChart takes an empty label to mean an unknown kind.
struct KindLabel {
  std::string_view kind;
  std::string_view label;
};
// The order here is the order in which ChartKinds, and so the error text of FitChart, lists the
// kinds.
constexpr std::array kChartLabels = {
    KindLabel{"bars", "Bar chart"},
    KindLabel{"line", "Line chart"},
    KindLabel{"pie", "Pie chart"},
    KindLabel{"donut", "Doughnut chart"},
    KindLabel{"radar", "Spider (radar) chart"},
    KindLabel{"histogram", "Histogram"},
    KindLabel{"scatter", "Scatter plot"},
    KindLabel{"bubble", "Bubble chart"},
    KindLabel{"table", "Table"},
};

// RE2 can be neither copied nor moved, so the pattern is held by pointer to let the entry live in
// a vector.
struct ChartWord {
  std::string kind;
  std::unique_ptr<RE2> pattern;
};

// The order matters: ReadChartWords tries the patterns from first to last, so an earlier kind gets
// the first claim on words that two patterns could match.
const std::vector<ChartWord>& ChartWords() {
  // Built once and never freed, so the compiled patterns stay usable during program exit.
  static const auto* words = [] {
    const std::pair<const char*, const char*> sources[] = {
        {"donut", R"((?i)\b(?:doughnut|donut)(?:\s+(?:chart|graph|diagram))?\b)"},
        {"pie", R"((?i)\bpie(?:\s+(?:chart|graph|diagram))?\b)"},
        {"radar",
         R"((?i)\b(?:radar(?:\s+(?:chart|graph|plot|diagram))?|(?:spider|web|star)(?:\s+web)?\s+(?:chart|graph|plot|diagram))\b)"},
        {"bubble", R"((?i)\bbubble(?:\s+(?:chart|graph|plot|diagram))?\b)"},
        {"scatter",
         R"((?i)\b(?:scatter(?:\s*(?:plot|chart|graph|diagram))?|correlation|relationship\s+between)\b)"},
        {"histogram",
         R"((?i)\b(?:histogram|frequency\s+distribution|bell\s+curve|distribution(?:\s+(?:chart|graph|plot))?|spread(?:\s+(?:chart|graph|plot))?)\b)"},
        {"bars", R"((?i)\b(?:bar|column)\s+(?:chart|graph)s?\b|\bas\s+bars\b)"},
        {"line", R"((?i)\bline\s+(?:chart|graph)s?\b)"},
        {"table", R"((?i)\b(?:as|in)\s+(?:a\s+)?table\b|\btable\s+(?:view|format)\b|\btabular\b)"},
    };
    auto* built = new std::vector<ChartWord>();
    for (const auto& [kind, source] : sources) {
      built->push_back({kind, std::make_unique<RE2>(source)});
    }
    return built;
  }();
  return *words;
}

// A number column whose name ends in a code or date-part word.
bool CodeLikeName(std::string_view name) {
  // The word must stand at the start or after an underscore or space, and end the name: "order_id"
  // and "Year" match, "paid" and "year_total" do not.
  static const RE2 kPattern(
      R"((?i)(^|[_ ])(id|no|code|number|pin|zip|postal|gstin|hsn|year|month|day)$)");
  return RE2::PartialMatch(re2::StringPiece(name.data(), name.size()), kPattern);
}

OJson UnitJson(const Unit& unit) {
  OJson out = OJson::object();
  out["kind"] = unit.kind;
  if (!unit.currency.empty()) out["currency"] = unit.currency;
  out["style"] = unit.style;
  out["decimals"] = unit.decimals;
  return out;
}

// A missing value becomes null instead of being dropped, so the later values of a series keep
// their positions.
OJson Number(const std::optional<double>& value) { return value ? OJson(*value) : OJson(nullptr); }

// True for a figure that names a real number column of the table, with no measure_id; counting
// rows ("*") does not qualify.
bool IsPlainNumberFigure(const Measure& measure, const VTable& table) {
  if (measure.measure_id != 0 || measure.column.empty() || measure.column == "*") return false;
  const VColumn* column = table.Column(measure.column);
  return column != nullptr && column->kind == "number";
}

// Without groupings the points are table rows, so the figures become listed columns; with
// groupings each group is a point and the figures stay aggregates. The early returns come before
// any change, so choices that cannot be turned into a list are left as they were.
void FitScatter(Choices& choices, const VTable& table, const Origin& origin) {
  const size_t wanted = choices.chart == "bubble" ? 3 : 2;
  if (choices.groupings.empty()) {
    if (choices.output == "list") return;
    if (choices.measures.size() < 2) return;
    for (const Measure& measure : choices.measures) {
      if (!IsPlainNumberFigure(measure, table)) return;
    }
    // Caps the listed rows only when no top is set; one already chosen stays.
    constexpr int kListPoints = 1000;
    choices.output = "list";
    choices.output_from = origin;
    choices.columns.clear();
    // The columns must be copied before the measures are cleared, as the measures are their only
    // source.
    for (const Measure& measure : choices.measures) choices.columns.push_back(measure.column);
    choices.measures.clear();
    choices.compare.reset();
    choices.share_of.clear();
    if (!choices.top) choices.top = Top{.n = kListPoints, .from = "default"};
    return;
  }
  // A trend already gives one point per period and is kept; any other output becomes a ranking.
  if (choices.output != "trend") {
    choices.output = "ranking";
    choices.output_from = origin;
  }
  choices.compare.reset();
  choices.share_of.clear();
  // Each added figure is seen by the next NextFigure call, so a column is not picked twice. A
  // bubble chart with one figure makes two calls, the second with `third` true because two figures
  // are then present.
  while (choices.measures.size() < wanted) {
    choices.measures.push_back(NextFigure(choices, table, choices.measures.size() == 2));
  }
}

// Reduces the choices to the spread of one figure, split by at most one grouping. The bin is left
// alone, so a width already chosen survives.
void FitHistogram(Choices& choices, const Origin& origin) {
  choices.output = "distribution";
  choices.output_from = origin;
  choices.compare.reset();
  choices.share_of.clear();
  choices.columns.clear();
  choices.sort.reset();
  choices.top.reset();
  if (choices.measures.size() > 1) choices.measures.resize(1);
  std::vector<Grouping> kept;
  for (const Grouping& grouping : choices.groupings) {
    // Only the first grouping without a grain is kept: a monthly date, then region, then city
    // leaves region alone.
    if (grouping.grain.empty()) {
      kept.push_back(grouping);
      break;
    }
  }
  choices.groupings = std::move(kept);
}

}  // namespace

const std::vector<std::string>& ChartKinds() {
  static const std::vector<std::string> kKinds = [] {
    std::vector<std::string> out;
    for (const KindLabel& entry : kChartLabels) out.emplace_back(entry.kind);
    return out;
  }();
  return kKinds;
}

std::string_view ChartLabel(std::string_view kind) {
  for (const KindLabel& entry : kChartLabels) {
    if (entry.kind == kind) return entry.label;
  }
  return "";
}

// nlohmann::json finds this overload by argument-dependent lookup, so it must stay in the
// namespace of Chart. The ordered type keeps keys in the order they are set here, and empty parts
// are left out rather than written as empty arrays.
void to_json(OJson& out, const Chart& chart) {
  out = OJson::object();
  out["type"] = chart.type;
  out["title"] = chart.title;
  out["unit"] = UnitJson(chart.unit);
  if (!chart.categories.empty()) out["categories"] = chart.categories;
  if (!chart.series.empty()) {
    OJson series = OJson::array();
    for (const Series& one : chart.series) {
      OJson values = OJson::array();
      for (const auto& value : one.values) values.push_back(Number(value));
      series.push_back(OJson{{"name", one.name}, {"values", std::move(values)}});
    }
    out["series"] = std::move(series);
  }
  out["highlight"] = chart.highlight;
  if (chart.others) out["others"] = true;
  if (!chart.tiles.empty()) {
    OJson tiles = OJson::array();
    for (const Tile& tile : chart.tiles) {
      OJson item{{"label", tile.label}, {"value", Number(tile.value)}, {"text", tile.text}};
      if (!tile.delta.empty()) item["delta"] = tile.delta;
      if (!tile.tone.empty()) item["tone"] = tile.tone;
      item["unit"] = UnitJson(tile.unit);
      tiles.push_back(std::move(item));
    }
    out["tiles"] = std::move(tiles);
  }
  if (!chart.steps.empty()) {
    OJson steps = OJson::array();
    for (const Step& step : chart.steps) {
      steps.push_back(OJson{{"label", step.label}, {"value", step.value}, {"kind", step.kind}});
    }
    out["steps"] = std::move(steps);
  }
  if (!chart.dots.empty()) {
    OJson dots = OJson::array();
    for (const Dot& dot : chart.dots) {
      dots.push_back(
          OJson{{"label", dot.label}, {"start", Number(dot.start)}, {"end", Number(dot.end)}});
    }
    out["dots"] = std::move(dots);
  }
  if (!chart.bins.empty()) {
    OJson bins = OJson::array();
    for (const BinCount& bin : chart.bins) {
      bins.push_back(OJson{{"from", bin.from}, {"to", bin.to}, {"count", bin.count}});
    }
    out["bins"] = std::move(bins);
  }
  if (!chart.points.empty()) {
    OJson points = OJson::array();
    for (const Point& point : chart.points) {
      OJson item = OJson::object();
      if (!point.label.empty()) item["label"] = point.label;
      item["x"] = point.x;
      item["y"] = point.y;
      if (point.size) item["size"] = *point.size;
      points.push_back(std::move(item));
    }
    out["points"] = std::move(points);
  }
  if (chart.x_unit) out["x_unit"] = UnitJson(*chart.x_unit);
  if (chart.size_unit) out["size_unit"] = UnitJson(*chart.size_unit);
  const std::pair<const char*, const std::string*> labels[] = {
      {"x_label", &chart.x_label},
      {"y_label", &chart.y_label},
      {"size_label", &chart.size_label},
      {"value_label", &chart.value_label},
      {"category_label", &chart.category_label}};
  for (const auto& [key, text] : labels) {
    if (!text->empty()) out[key] = *text;
  }
  if (chart.sample_data) out["sample_data"] = true;
}

// Returns the kind whose free match starts earliest, or "" for none. In "bar chart or pie" the pie
// pattern runs first and is chosen at 13, then the bar match at 0 replaces it. Both matches are
// claimed, though only one kind is returned.
std::string ReadChartWords(std::string_view question,
                           const std::function<bool(size_t, size_t)>& is_free,
                           const std::function<void(size_t, size_t)>& claim) {
  std::string chosen;
  size_t chosen_at = 0;
  const re2::StringPiece text(question.data(), question.size());
  for (const ChartWord& word : ChartWords()) {
    re2::StringPiece match;
    size_t from = 0;
    while (from <= text.size()) {
      if (!word.pattern->Match(text, from, text.size(), RE2::UNANCHORED, &match, 1)) break;
      const size_t start = static_cast<size_t>(match.data() - text.data());
      const size_t end = start + match.size();
      if (is_free(start, end)) {
        claim(start, end);
        if (chosen.empty() || start < chosen_at) {
          chosen = word.kind;
          chosen_at = start;
        }
      }
      // Stepping past an empty match keeps the loop from standing still.
      from = end > start ? end : end + 1;
    }
  }
  return chosen;
}

// Returns "" when the chart is accepted, even if nothing had to change, and otherwise an error
// text. The cleaned name is written back before it is checked, so choices.chart is lower case and
// trimmed in either case.
std::string FitChart(Choices& choices, const VTable& table) {
  std::string chart = Lower(TrimSpace(choices.chart));
  if (chart == "doughnut") chart = "donut";
  choices.chart = chart;
  if (chart.empty()) {
    // A bin has meaning only for a distribution.
    if (choices.output != "distribution") choices.bin.reset();
    return "";
  }
  if (ChartLabel(chart).empty()) {
    std::string kinds;
    for (const std::string& kind : ChartKinds()) kinds += (kinds.empty() ? "" : ", ") + kind;
    return StrCat("unknown chart ", Quote(chart), " (use one of ", kinds, ")");
  }
  if (choices.chart_from.empty()) choices.chart_from = "user";
  const Origin origin = choices.chart_from;
  // Must run before the branches below: a pie asked of a distribution then meets an empty output
  // and can become a share, where "distribution" would have made it return early.
  if (choices.output == "distribution" && chart != "histogram" && chart != "table") {
    choices.output.clear();
    choices.output_from.clear();
    choices.bin.reset();
  }
  if (chart == "scatter" || chart == "bubble") {
    FitScatter(choices, table, origin);
  } else if (chart == "pie" || chart == "donut") {
    // Shares cannot carry a comparison, nor replace a trend or list, so those choices keep their
    // output.
    if (choices.compare) return "";
    if (!choices.output.empty() && choices.output != "ranking" && choices.output != "number") {
      return "";
    }
    // With neither a grouping nor a share_of there is nothing to divide, and the output stays as
    // it is.
    if (!choices.groupings.empty() || !choices.share_of.empty()) {
      choices.output = "share";
      choices.output_from = origin;
    }
  } else if (chart == "histogram") {
    FitHistogram(choices, origin);
  }
  return "";
}

// Takes the first unused number column with role "measure", else the first other usable one. With
// columns year, price and sales (a measure), year is skipped as code-like, price is held, and
// sales replaces it. A column already used is passed over whatever its aggregate.
Measure NextFigure(const Choices& choices, const VTable& table, bool third) {
  std::vector<std::string> chosen;
  bool counts_rows = false;
  for (const Measure& measure : choices.measures) {
    chosen.push_back(Lower(measure.column));
    if (measure.column == "*" && measure.agg == "count") counts_rows = true;
  }
  const VColumn* pick = nullptr;
  for (const VColumn& column : table.Columns()) {
    if (column.kind != "number" || column.personal || column.hidden || column.role == "id") {
      continue;
    }
    if (std::find(chosen.begin(), chosen.end(), Lower(column.name)) != chosen.end()) continue;
    if (CodeLikeName(column.name)) continue;
    if (pick == nullptr) pick = &column;
    if (column.role == "measure") {
      pick = &column;
      break;
    }
  }
  // The third figure is the row count unless rows are already counted; the count also stands in
  // when no column is left, so a figure is returned in each case.
  if (pick == nullptr || (third && !counts_rows)) {
    return Measure{.name = "Rows", .column = "*", .agg = "count", .from = "default"};
  }
  return Measure{.column = pick->name, .agg = "sum", .from = "default"};
}

}  // namespace ks::answer
