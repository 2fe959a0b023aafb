// File: files/quality/lenient.h
//
// Reading a whole column of cell texts as numbers or as dates, leniently:
// numbers with currency signs, grouping commas, accounting parentheses and
// exponent forms; dates by the ordered date formats of the file readers,
// with day-first and month-first evidence. Each distinct text is read once
// per call. FloatSum and FloatMean add floats pairwise in a fixed block
// order, so a column always gives the same total to the last bit.
//
// Pure functions; callable from any thread.
//
// Example:
//   Floats f = Numbers(cells, filled);         // "(1,234.50)" -> -1234.5
//   double total = FloatSum(f.v, &f.ok);
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/quality/distinct.h"
#include "files/quality/internals.h"

namespace ks::files::quality {

// A plain float text with at most one sign: ASCII digits, ".", an exponent,
// or "inf"/"infinity"/"nan" in any case. No trimming, no underscores. Too
// large gives the infinity of its sign, too small zero; both count as read.
std::optional<double> LooseFloat(std::string_view text);

// The text without currency marks, grouping commas, white space at either end
// and the spaces between digit groups (a space or a no-break space); other
// white space inside, such as a line break, stays. A text whose commas are not
// valid digit groups comes back unchanged.
std::string NumberClean(std::string_view text);

// Every cell read as a number. Cells whose first reading fails and whose
// `retry` flag is set get a second, exact reading (shared by equal texts).
// A first reading of magnitude 1e30 or more, infinite or NaN does not count.
Floats Numbers(std::span<const std::string_view> cells, const Mask& retry);

struct DateColumn {
  DateValues dates;
  DateOrder order;
};

// Every cell read as a date by the reader's date formats (year 1000 on),
// with the day-first/month-first evidence. A second try with ParseDate runs
// when at least half but not all of the `retry` rows read; "%y-%b" readings
// are dropped when they give more than four different years.
DateColumn Dates(std::span<const std::string_view> cells, const Mask& retry);
// The same with the cells' distinct texts already found.
// REQUIRES: distinct == DistinctOf(cells).
DateColumn Dates(std::span<const std::string_view> cells, const Mask& retry,
                 const DistinctCells& distinct);

// The sum, in a fixed order: values whose flag is clear count as +0.0; the
// first size % 128 values one after another, the rest in pairwise blocks.
double FloatSum(std::span<const double> values, const Mask* flags = nullptr);

// Sum of a whole number of 128-value blocks, split in halves recursively.
// REQUIRES: values.size() is a positive multiple of 128.
double PairwiseSum(std::span<const double> values);

// FloatSum divided by the number of counted values; nullopt when none count.
std::optional<double> FloatMean(std::span<const double> values, const Mask* flags = nullptr);

}  // namespace ks::files::quality
