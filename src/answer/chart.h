// File: answer/chart.h
//
// Charts a person can ask for, and the chart record an answer card carries. FitChart reshapes
// the choices so the query returns what the chosen chart needs (two or three figures for a
// scatter or bubble chart, parts for a pie, one spread figure for a histogram);
// ReadChartWords finds chart words in a question. The record's JSON form is read by everything
// that draws, stores or exports a chart: keep its keys.
//
// The tables are built once and only read; all functions are safe from any thread.
//
// Example:
//   std::string problem = FitChart(choices, table);   // "" when the chart fits
//   nlohmann::ordered_json card_chart = chart;        // to_json below
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/choices.h"
#include "answer/units.h"
#include "answer/vocab.h"

namespace ks::answer {

// The chart kinds a user can choose, in display order.
const std::vector<std::string>& ChartKinds();
// "Pie chart" for "pie"; "" for an unknown kind.
std::string_view ChartLabel(std::string_view kind);

struct Series {
  std::string name;
  std::vector<std::optional<double>> values;  // null where missing
};

struct Tile {
  std::string label;
  std::optional<double> value;
  std::string text;
  std::string delta;
  std::string tone;
  Unit unit;
};

struct Step {
  std::string label;
  double value = 0;
  std::string kind;  // "start", "up", "down" or "end"
};

struct Dot {
  std::string label;
  std::optional<double> start;
  std::optional<double> end;
};

struct BinCount {
  double from = 0;  // inclusive
  double to = 0;    // exclusive
  double count = 0;
};

struct Point {
  std::string label;
  double x = 0;
  double y = 0;
  std::optional<double> size;
};

struct Chart {
  std::string type;
  std::string title;
  Unit unit;
  std::vector<std::string> categories;
  std::vector<Series> series;
  int highlight = -1;
  bool others = false;  // the last category is the "Others" bucket
  std::vector<Tile> tiles;
  std::vector<Step> steps;
  std::vector<Dot> dots;
  std::vector<BinCount> bins;
  std::vector<Point> points;
  std::optional<Unit> x_unit;
  std::optional<Unit> size_unit;
  std::string x_label;
  std::string y_label;
  std::string size_label;
  std::string value_label;
  std::string category_label;
  bool sample_data = false;
};

// JSON form; keys that are not always written are left out when empty.
void to_json(nlohmann::ordered_json& out, const Chart& chart);

// Finds the chart words of a question. `is_free(start, end)` says whether a byte span is still
// unclaimed; `claim(start, end)` claims it. Every free chart word is claimed; the earliest
// decides. Returns the kind, or "".
std::string ReadChartWords(std::string_view question,
                           const std::function<bool(size_t, size_t)>& is_free,
                           const std::function<void(size_t, size_t)>& claim);

// Normalises the chosen chart and reshapes the choices for it over `table`. Returns a problem
// ("unknown chart \"gauge\" (use one of ...)"), or "" when the chart fits.
std::string FitChart(Choices& choices, const VTable& table);

// The figure to add for a scatter or bubble chart: the sum of the first free number column
// (measures first), else the row count.
Measure NextFigure(const Choices& choices, const VTable& table, bool third);

}  // namespace ks::answer
