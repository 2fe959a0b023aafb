// File: resultarea/budget.h
//
// The byte cap beside the row cap: one value shown may take at most kMaxCellBytes and one
// result at most kMaxResultBytes, so that a query whose few rows are huge cannot exhaust the
// server. A RowBudget counts values as they are read and refuses the first one past a cap
// with "KS3-2002", whose detail names the cap.
//
// Not thread-safe: one budget counts one result.
//
// Example:
//   RowBudget budget;
//   for (...) budget.Count(value);  // throws once a cap is passed
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace ks::resultarea {

inline constexpr int64_t kMaxCellBytes = int64_t{1} << 20;
inline constexpr int64_t kMaxResultBytes = int64_t{50} << 20;

// The bytes a value takes in a reply: a text's length, the length of a number's or a list's
// JSON text (whole numbers and the like counted as 8).
int64_t ValueBytes(const nlohmann::json& value);

class RowBudget {
 public:
  // Counts one value. Throws ks::Error "KS3-2002" when the value alone is above
  // kMaxCellBytes or the values counted so far are above kMaxResultBytes.
  void Count(const nlohmann::json& value);
  // Counts a text value by its length alone, before it is copied anywhere.
  void CountText(int64_t bytes);

  int64_t total() const { return total_; }

 private:
  int64_t total_ = 0;
};

}  // namespace ks::resultarea
