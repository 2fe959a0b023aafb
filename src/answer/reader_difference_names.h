// File: answer/reader_difference_names.h
//
// The word sport uses for one side's figure less the other's: a column headed "Goal difference"
// (or "Points difference") is also said to be the goal (points) "differential". Only the whole
// name with its last word changed is added, and only where a word before it says what the
// difference is of: a Difference alone is as often the gap behind a race's winner.
//
// Example:
//   AddDifferentialNames(league, goal_difference, "goal difference", names);
//   // names holds "goal differential"
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "answer/vocab.h"

namespace ks::answer {

// Adds to `names` the words of `column` (its name as words is `words`) with a closing
// "difference" after another word said "differential", for a number column where no column
// holds that word.
void AddDifferentialNames(const VTable& table, const VColumn& column, std::string_view words,
                          std::vector<std::string>& names);

}  // namespace ks::answer
