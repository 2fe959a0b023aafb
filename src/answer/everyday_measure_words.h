// File: answer/everyday_measure_words.h
//
// Everyday words for a measure that its column's header does not hold: rain said of a
// precipitation column, and the verb of a one-word figure ("delayed" of delay) said before a
// bound on it. Each names a column only where it alone can be meant; otherwise nothing.
//
// Example:
//   AddRainNames(weather, precipitation, "precipitation", names);  // {"rain", "rainfall"}
//   FigureOfItsVerb(flights, "delayed", "minutes");                // the delay column
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "answer/vocab.h"

namespace ks::answer {

// Adds "rain" and "rainfall" to the names of a number column headed as precipitation, where no
// other column of `table` holds either word.
void AddRainNames(const VTable& table, const VColumn& column, std::string_view words,
                  std::vector<std::string>& names);

// The one visible number column whose one-word name `verb` is a past or present form of
// ("delayed", "delays" of delay), where the unit `unit` said after the bound's number (empty for
// none) is one the column may hold; null otherwise. A header without a unit is taken in
// minutes only, the unit delays and durations are kept in where no other is said.
const VColumn* FigureOfItsVerb(const VTable& table, std::string_view verb, std::string_view unit);

}  // namespace ks::answer
