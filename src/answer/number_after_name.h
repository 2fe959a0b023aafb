// File: answer/number_after_name.h
//
// A number said right after a column's name ("tree 3", "at a dose of 2"), read as the one value
// of that column the rows asked about hold. The readings of numbered labels and of settings share
// it; they differ only in which columns they take and how the number may be written.
// Internal to the answer area; plain functions over the reading in progress.
#pragma once

#include <re2/re2.h>

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "answer/reader_road.h"

namespace ks::answer::internal {

struct SaidNumber {
  std::string_view text;  // the digits as said, inside the road's lowered question
  size_t end = 0;         // where the number ends in the question
};

// The number `after` (anchored at the hit's end, one capture) reads right after `hit`, when the
// words up to it are free and nothing after it makes it a share ("3 %"), a decimal part or one
// of several values ("3 to 5").
std::optional<SaidNumber> NumberAfterHit(const Road& road, const Hit& hit, const re2::RE2& after);

// Keeps the rows whose `column` holds `value`, taking the words from `start` to `end` and saying
// "“<words>” <hint_tail>". Reads nothing and answers false when a condition on the column already
// stands: two values of one column ("tree 3 than tree 5") set rows apart, which one condition
// does not.
bool KeepRowsHolding(Road& road, const VColumn& column, size_t start, size_t end,
                     nlohmann::json value, std::string_view hint_tail);

}  // namespace ks::answer::internal
