// File: answer/percent_bounds.h
//
// What a bound said in percent ("above 80 percent", "more than 50%") stands for against a
// number column, read from the smallest and largest value the column's cells hold: percents
// kept as 0 to 100 take the number as said, fractions kept as 0 to 1 take its hundredth, and
// cells written with a percent sign ("18.7%") take it as said. Any other column whose span is
// unknown, or fits neither, gives no reading: its cells could be either.
// Stateless; safe on any thread.
#pragma once

#include <optional>

#include "answer/vocab.h"

namespace ks::answer {

// The value to compare `column`'s cells with for `said` percent; nullopt when the column's span
// is unknown (and its cells carry no percent sign), lies outside 0 to 100, or does not reach the
// value (a bound beyond every cell more likely means a share of something else, such as a count's
// part of a total).
std::optional<double> PercentBoundIn(const VColumn& column, double said);

}  // namespace ks::answer
