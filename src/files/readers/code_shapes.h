// File: files/readers/code_shapes.h
//
// How a column's cells are written as short codes: a tally of the cells that
// are all upper-case or all lower-case ASCII letters, digits allowed beside
// them ("3U"), by length. A word that
// usually means "no value" ("NA", "nil") is a real value in a column of codes
// written the same way: "NA" is Namibia among two-letter country codes and
// North America among continent codes.
//
// Example:
//   CodeShapes shapes;
//   for (std::string_view cell : {"DE", "FR", "JP", "US"}) shapes.Count(cell);
//   shapes.WrittenAsCodes("NA");   // true
//   shapes.WrittenAsCodes("N/A");  // false: never a code
//
// Not thread-safe; tallies of runs of rows are added up with Merge. The texts
// counted must outlive the tally.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ks::files::readers {

class CodeShapes {
 public:
  // Tallies one trimmed, non-empty cell that is not itself a missing-value word.
  void Count(std::string_view cell);

  // Adds the tally of the cells that follow this one's.
  void Merge(const CodeShapes& later);

  // Whether the token is written as nearly every counted cell is: letters of
  // one case and the same length, among several different such codes.
  bool WrittenAsCodes(std::string_view token) const;

 private:
  // Codes longer than this are words, and no missing-value word of letters is longer.
  static constexpr size_t kMaxLength = 7;
  // The different codes a column must show before its shape counts as a code list.
  static constexpr size_t kMinCodes = 3;

  struct Shape {
    int64_t cells = 0;
    std::array<std::string_view, kMinCodes> codes{};
    size_t distinct = 0;

    void Add(std::string_view code, int64_t count);
  };

  // The shape of a text: by case, then by length; none for other texts.
  static std::optional<size_t> ShapeOf(std::string_view text);

  std::array<Shape, 2 * kMaxLength> shapes_{};
  int64_t cells_ = 0;
};

}  // namespace ks::files::readers
