// File: answer/ordinal_column_names.h
//
// Names of the columns of a numbered series by their place in it: a results table with "Run 1"
// and "Run 2", or "1st leg" and "2nd leg", is asked for "the second run" or "the first leg" of a
// row. Only a column whose name is a stem and a number is so named, and only where another
// column of the table carries the same stem with another number, so that the number counts the
// columns of one series rather than being part of a name ("Formula 1", "Route 66").
//
// Example:
//   AddOrdinalColumnNames(results, run_2, "run 2", names);  // names += {"second run", "2nd run"}
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "answer/vocab.h"

namespace ks::answer {

// Appends to `names` the ordinal names of `column` (its name as words is `words`) where it is
// one of a numbered series of `table`'s columns. A name another column holds as a word, or that
// is some column's own name, is not added.
void AddOrdinalColumnNames(const VTable& table, const VColumn& column, std::string_view words,
                           std::vector<std::string>& names);

}  // namespace ks::answer
