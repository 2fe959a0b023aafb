#include "files/readers/parquet/row_ranges.h"

#include <algorithm>

#include "base/strings.h"

namespace ks::files::readers::parquet {

std::vector<int64_t> RangeCuts(std::span<const int64_t> group_rows, int max_ranges) {
  // The boundaries between row groups, without the file's two ends.
  std::vector<int64_t> bounds;
  int64_t total = 0;
  for (const int64_t rows : group_rows) {
    if (rows <= 0) continue;
    if (total > 0) bounds.push_back(total);
    total += rows;
  }
  std::vector<int64_t> cuts;
  // Each share of the rows ends at the boundary nearest to it (compared in
  // units of 1 / max_ranges of a row, to stay in integers).
  for (int64_t share = 1; share < max_ranges; ++share) {
    const int64_t target = total * share;
    auto at = std::lower_bound(bounds.begin(), bounds.end(), target,
                               [&](int64_t bound, int64_t t) { return bound * max_ranges < t; });
    if (at != bounds.begin() &&
        (at == bounds.end() || target - at[-1] * max_ranges <= at[0] * max_ranges - target)) {
      --at;
    }
    if (at == bounds.end()) break;
    if (cuts.empty() || *at > cuts.back()) cuts.push_back(*at);
  }
  return cuts;
}

std::string RangeFilter(std::span<const int64_t> cuts, size_t range) {
  std::string filter;
  if (range > 0) filter = ks::StrCat("file_row_number >= ", cuts[range - 1]);
  if (range < cuts.size()) {
    if (!filter.empty()) filter += " AND ";
    filter += ks::StrCat("file_row_number < ", cuts[range]);
  }
  return filter;
}

}  // namespace ks::files::readers::parquet
