// File: answer/apply_chart.h
//
// Applying the chart a user chose to a shaped answer: when the rows fit the chosen kind the
// usual chart becomes it (pie slices, radar spokes, a line, bars, scatter or bubble points
// with a headline about how two figures move together); otherwise the usual chart stays and a
// note says why. Never fails.
//
// Plain functions; they change only the answer they are given.
//
// Example:
//   ApplyChart(shaped, choices, {.shape = query.shape, .keys = query.keys.size()}, pivoted,
//              raw_rows, table, region);
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/choices.h"
#include "answer/region_facts.h"
#include "answer/shaped.h"
#include "answer/vocab.h"
#include "plugin/records.h"

namespace ks::answer {

// What ApplyChart reads of the query that produced the rows.
struct QueryForm {
  std::string shape;  // "plain" for a keyed answer
  size_t keys = 0;    // the number of grouping keys
};

// Turns the usual chart into the chosen one when the rows fit, else adds a note. `table` may be
// null.
void ApplyChart(Shaped& shaped, const Choices& choices, const QueryForm& query,
                const std::vector<PivotRow>& rows, const std::vector<plugin::Row>& raw_rows,
                const VTable* table, const RegionFacts& region);

struct Slices {
  std::vector<std::string> labels;
  std::vector<double> values;
};
// At most 8 slices, largest first, the rest (and any "Others" category) as "Others"; nullopt
// when a value is negative or all are zero.
std::optional<Slices> PieSlices(const std::vector<std::string>& categories,
                                const std::vector<std::optional<double>>& values);

// Pearson's product-moment coefficient; nullopt for fewer than 3 points or no spread.
std::optional<double> Pearson(const std::vector<Point>& points);

// "Discount falls as sales rises, somewhat, across customers."
std::string RelationHeadline(std::string_view x_label, std::string_view y_label,
                             std::string_view items, double r);

}  // namespace ks::answer
