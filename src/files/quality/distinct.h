// File: files/quality/distinct.h
//
// The distinct texts of a column and the text of each row, so that the
// readings of a column (numbers, dates, yes/no, personal-data patterns) are
// made once per distinct text and the column is hashed once: most columns
// repeat their values many times over.
//
// Pure; callable from any thread.
//
// Example:
//   DistinctCells d = DistinctOf(cells);   // {"a", "b", "a"}
//   // d.texts == {"a", "b"}, d.of_row == {0, 1, 0}
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace ks::files::quality {

struct DistinctCells {
  std::vector<std::string_view> texts;  // in order of first appearance
  std::vector<uint32_t> of_row;         // index into texts, one per row
};

DistinctCells DistinctOf(std::span<const std::string_view> cells);

}  // namespace ks::files::quality
