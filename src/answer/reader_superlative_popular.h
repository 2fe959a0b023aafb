// File: answer/reader_superlative_popular.h
//
// "What is the most popular party", "which genre is the least popular": over a table that keeps
// no figure of how popular a thing is (sales, votes, viewers), a thing's popularity is how often
// it stands among the rows, as "the most common party" says. Internal to the answer area; pure
// functions of the reading.
#pragma once

#include <cstddef>
#include <optional>
#include <utility>

#include "answer/reader_road.h"

namespace ks::answer::internal {

// The bytes of the free word "popular" of "most|least popular" where the rows are ranked by
// how often each value of `grouped` stands among them: the table holds no figure a popularity
// may be told by, its rows are told apart by another column, and the values of `grouped` repeat
// (a column that names each row once, "the most popular single" over a list of singles, or the
// thing each row is about, a country of a row per country and year, would rank all alike).
// nullopt otherwise.
std::optional<std::pair<size_t, size_t>> PopularAsOften(const Road& road, const VTable& table,
                                                        const VColumn& grouped);

}  // namespace ks::answer::internal
