// File: support/percentile.h
//
// The latency figures the benchmarks report: the value at `fraction` (0.95 for p95) of the
// measured samples, nearest rank below.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace ks::testing {

inline double Percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(fraction * static_cast<double>(values.size() - 1))];
}

}  // namespace ks::testing
