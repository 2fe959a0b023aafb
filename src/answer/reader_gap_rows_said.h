// File: answer/reader_gap_rows_said.h
//
// Ways of naming the two rows and the figure of a gap that the gap of two rows
// (ReadGapOfTwo) does not read as said, put into the form it reads:
//   - the gap word read as the last word of a column's name beside the figure the question
//     names ("the difference in points between A and B" over a table with a Goal Difference
//     column): the gap is of the figure named;
//   - each row named by its place or number, said with the rows' noun ("between the team in
//     position 1 and the team in position 20", "the team in first place ... than the team in
//     third place") or with a place word that is not the place column's own name ("between
//     first and third place" over a column Position);
//   - the figure said as a noun before the gap word, in the singular of its column's name
//     ("the point difference between A and B" over a column Points).
// Whatever is changed is put back unless the gap of the two rows is then read.
//
// Only the reader's passes call these, on one reading at a time.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "answer/reader_road.h"
#include "answer/vocab.h"

namespace ks::answer::internal {

// True when the hit is the question's own gap word ("difference", "gap", "margin") read as a
// column whose name holds more than it ("Goal Difference"): it asks for the gap, and names no
// figure of it.
bool GapWordReadAsColumn(const Road& road, const Hit& hit);

// What SayRowsOfGap changed: the reading as it was, and the words it read, to be taken once the
// gap is.
struct GapRowsSaid {
  std::vector<Filter> filters;
  std::vector<Grouping> groupings;
  std::vector<Measure> measures;
  std::vector<std::pair<std::string, size_t>> measure_at;
  std::vector<std::pair<size_t, size_t>> words;
  // How many hints and columns read as a word of the question's own the reading held.
  size_t hints = 0;
  size_t names_read_as_aggregation = 0;
};

// Puts the figure and the two rows of a gap said as above into the reading; nullopt when the
// question asks for no gap, or nothing was changed.
std::optional<GapRowsSaid> SayRowsOfGap(Road& road, const VTable* table,
                                        const std::vector<Hit>& accepted);

// Takes the words SayRowsOfGap read when the two rows were set against each other; otherwise
// puts the reading back as it was.
void SettleRowsOfGap(Road& road, const std::optional<GapRowsSaid>& said);

// Reads "the difference between Italy's first and second run" (and "in the first round than in
// the second round") as the gap between two number columns of the one row named, numbered in
// turn by the noun ("Run 1", "Run 2") (reader_numbered_columns_gap.cc).
void ReadGapOfNumberedColumns(Road& road, const VTable* table);

// Reads a noun before the gap word as the figure of the gap when its plural is the whole name
// of one number column ("the point difference between A and B" over Points), while the reading
// holds no figure but the gap word read as a column whose name ends in it (Goal Difference);
// the noun's bytes go to `words`. False, nothing changed, otherwise
// (reader_gap_figure_before.cc).
bool FigureBeforeGapWord(Road& road, const VTable& table, const std::vector<Hit>& accepted,
                         std::vector<std::pair<size_t, size_t>>& words);

}  // namespace ks::answer::internal
