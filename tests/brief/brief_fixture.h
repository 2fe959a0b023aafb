// Brief figures small enough to read in a test.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "brief/figures.h"

namespace ks::brief {

// Builds periods whose end is the first day after them: Jul–Sep 2026 runs from 2026-07-01 to
// 2026-10-01. The label is taken as given and not checked against the dates, so the caller must
// keep the two in step.
inline answer::Period MakePeriod(std::string start, std::string end, std::string label) {
  return answer::Period{.phrase = "brief period",
                        .start = std::move(start),
                        .end = std::move(end),
                        .label = std::move(label),
                        .kind = "range",
                        .from = "default"};
}

// A sales brief over Jul–Sep against Apr–Jun, with no grouping and a flat total.
inline BriefFigures Sales() {
  BriefFigures figures;
  figures.unit = answer::Unit{.kind = "number", .style = "western"};
  figures.measure_name = "Net sales";
  figures.additive = true;
  answer::Choices base;
  base.v = 1;
  base.source_id = 7;
  base.source_from = "default";
  base.table = "sales";
  base.table_from = "default";
  base.measures = {
      answer::Measure{.name = "Net sales", .column = "amount", .agg = "sum", .from = "default"}};
  base.date_column = "sold_on";
  base.date_column_from = "default";
  figures.base = base;
  figures.period = MakePeriod("2026-07-01", "2026-10-01", "Jul–Sep 2026");
  figures.compare = MakePeriod("2026-04-01", "2026-07-01", "Apr–Jun 2026");
  // MakePeriod gives every period the phrase "brief period", so the comparison needs its own.
  figures.compare->phrase = "previous period";
  // Equal totals make the change zero; a test that wants a rise or fall sets these itself.
  figures.total = 100;
  figures.prev = 100;
  return figures;
}

// Each pair is the current figure, then the previous one; nullopt stands for a missing figure,
// which is not the same as zero. Groups are named G1, G2 and so on in input order. Their sum is
// not carried into the total that Sales() sets.
inline std::vector<GroupFigure> Groups(
    const std::vector<std::pair<std::optional<double>, std::optional<double>>>& figures) {
  std::vector<GroupFigure> groups;
  for (size_t i = 0; i < figures.size(); ++i) {
    const std::string name = "G" + std::to_string(i + 1);
    groups.push_back(
        {.key = name, .label = name, .cur = figures[i].first, .prev = figures[i].second});
  }
  return groups;
}

// Points are labelled M1, M2 and so on in the order given, and a nullopt keeps its place as a
// point without a value.
inline std::vector<TrendPoint> Trend(const std::vector<std::optional<double>>& values) {
  std::vector<TrendPoint> trend;
  for (size_t i = 0; i < values.size(); ++i) {
    trend.push_back({.label = "M" + std::to_string(i + 1), .value = values[i]});
  }
  return trend;
}

}  // namespace ks::brief
