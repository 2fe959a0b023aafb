/*
 * Builds small inputs whose content follows from the sizes asked for, so tests can work out the
 * expected text and layout by hand.
 */
#include "docs/office_samples.h"

#include <string>
#include <vector>

namespace ks::docs::testing {

std::string PngOf(uint32_t w, uint32_t h) {
  std::string png = "\x89PNG\r\n\x1a\n";
  // The length is given because the literal starts with zero bytes, which would otherwise end the
  // string at once.
  png += std::string("\0\0\0\x0dIHDR", 8);
  for (const uint32_t side : {w, h}) {
    // PNG stores sizes with the high byte first: 600 is written as 00 00 02 58.
    for (int shift = 24; shift >= 0; shift -= 8) png += static_cast<char>((side >> shift) & 0xff);
  }
  // With the two sides of four bytes each, these five complete the 13 bytes that the chunk's
  // length announces.
  png += std::string("\x08\x06\0\0\0", 5);
  return png;
}

answer::AnswerTable TableOf(size_t n_cols, size_t n_rows, bool totals) {
  answer::AnswerTable table;
  table.columns.push_back({.name = "region", .label = "Region", .role = "key"});
  for (size_t c = 1; c < n_cols; ++c) {
    table.columns.push_back({.name = "m" + std::to_string(c), .label = "", .role = "measure"});
  }
  for (size_t r = 0; r < n_rows; ++r) {
    std::vector<nlohmann::json> row = {"R" + std::to_string(r)};
    // Row r, measure c holds r * c, so the whole first row is zero.
    for (size_t c = 1; c < n_cols; ++c) row.push_back(static_cast<double>(r * c));
    table.rows.push_back(row);
  }
  if (totals) {
    // The measures' totals are null and the key's is an empty text. Setting that one by index
    // needs `n_cols` to be at least 1.
    table.totals.assign(n_cols, nullptr);
    table.totals[0] = "";
  }
  return table;
}

answer::Chart BarChartOf(size_t n_cats, size_t n_series, bool long_labels) {
  answer::Chart chart{.type = "bars", .title = "Bars"};
  for (size_t i = 0; i < n_cats; ++i) {
    chart.categories.push_back((long_labels ? "A long category name " : "C") + std::to_string(i));
  }
  for (size_t s = 0; s < n_series; ++s) {
    answer::Series series{.name = "S" + std::to_string(s)};
    for (size_t i = 0; i < n_cats; ++i) series.values.push_back(static_cast<double>(i + s + 1));
    chart.series.push_back(std::move(series));
  }
  return chart;
}

}  // namespace ks::docs::testing
