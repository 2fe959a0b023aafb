// File: answer/reader_either_counts.h
//
// "Who has been an opponent more often, Guam or Bangladesh", "which year had more, 2001 or
// 1992": two options set against each other by a count word said bare, with no figure after
// it, ask which of the two has more rows. Used by the readings of two named rows
// (reader_pair.cc) and of two years (reader_years_compared.cc). Internal to the answer area;
// pure functions over the road.
#pragma once

#include <cstddef>
#include <optional>
#include <utility>

#include "answer/reader_road.h"

namespace ks::answer::internal {

// The bytes of the one count word ("more", "most", "fewer", "fewest", "less", "least") when it
// is said bare: right before the end of the question or a comma, colon or question mark, or
// before a word of how often ("more often", "fewer times") that stands so. Nullopt when no such
// word is free, or the question says two ways or a figure after the word.
std::optional<std::pair<size_t, size_t>> BareCountWord(const Road& road);

// True when every value of `column` stands on a row of its own, so that counting the rows of
// two values would always tie.
bool OneRowPerOption(const VTable& table, const VColumn& column);

// Takes the free word of how often said right after a bare count word ("often", "times",
// "frequently"): the rows counted are the times.
void TakeOftenOfCount(Road& road);

}  // namespace ks::answer::internal
