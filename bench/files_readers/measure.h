// File: bench/files_readers/measure.h
//
// What the reading benchmarks measure with: the process's resident memory
// and its high-water mark (from /proc/self/status, in KiB), resetting that
// mark before a run, and the median of a run's times.
#pragma once

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace ks::bench {

inline long StatusKb(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == field) {
      long kb = 0;
      status >> kb;
      return kb;
    }
    std::getline(status, key);
  }
  return 0;
}

inline long RssKb() { return StatusKb("VmRSS:"); }
inline long PeakRssKb() { return StatusKb("VmHWM:"); }

inline void ResetPeakRss() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t mid = values.size() / 2;
  return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

}  // namespace ks::bench
