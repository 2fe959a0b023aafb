// File: answer/reader_neighbour_numbered.h
//
// A row named by its number where a question asks for the row beside it: "what song comes after
// song 5", "the next opposing team after number 5", "who is listed before no. 12". The number is
// read in the one column that numbers the rows ("#", "No.", "Number", or one named for the rows'
// own noun), never in a figure: "after 2005" bounds a year. Plain functions over the road they
// are given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "answer/reader_road.h"

namespace ks::answer::internal {

// The row numbered by the words said at `at` (the "number 5" of "after number 5"), with the bytes
// of those words.
struct RowNumberSaid {
  const VColumn* numbering = nullptr;
  int64_t number = 0;
  size_t start = 0;  // the numbering word ("number", "no.", "#") or the rows' noun
  size_t end = 0;    // right after the number
};

// The row named at `at` by a numbering word or the rows' noun and a whole number that end the
// question (or its clause, before a comma). The noun must be one the reading took for the rows,
// or the one the question opens with ("what song ... after song 5"). Nullopt where the words are
// not so, the number was read already, or the table has no column numbering its rows, or two.
std::optional<RowNumberSaid> RowNumberedAt(const Road& road, const VTable& table, size_t at);

}  // namespace ks::answer::internal
