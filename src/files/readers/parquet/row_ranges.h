// File: files/readers/parquet/row_ranges.h
//
// Splits a Parquet file's rows into a few ranges of whole row groups, of
// about the same number of rows each, so that several streams can read the
// file side by side; the ranges, in order, hold every row of the file once.
//
// Example:
//   std::vector<int64_t> cuts = RangeCuts(std::vector<int64_t>{100, 100, 40}, 2);  // {100}
//   // ranges: rows [0, 100) and [100, end)
//   std::string where = RangeFilter(cuts, 1);  // "file_row_number >= 100"
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ks::files::readers::parquet {

// The row numbers where a range ends and the next begins, ascending, for
// row groups of `group_rows` rows each (in file order) split into at most
// `max_ranges` ranges. Every cut falls between two row groups, and no range
// is empty; no cut means one range.
std::vector<int64_t> RangeCuts(std::span<const int64_t> group_rows, int max_ranges);

// The condition on the row number (DuckDB's file_row_number) that keeps the
// rows of range `range` (0 <= range <= cuts.size()). The first range has no
// lower bound and the last no upper bound, so that rows the metadata may
// not count are still read, once.
std::string RangeFilter(std::span<const int64_t> cuts, size_t range);

}  // namespace ks::files::readers::parquet
