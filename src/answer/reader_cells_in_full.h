// File: answer/reader_cells_in_full.h
//
// Cells kept short and said in full: a column of few codes, each sampled, is named by the words
// its code stands for ("family treatment" for FT, "control" for ctrl, "treatment 2" for trt2),
// and a cell of several words by its words in the forms said of one-word cells ("urban women"
// for Urban Female). Internal to the answer area.
#pragma once

#include <deque>
#include <vector>

#include "answer/reader_road.h"
#include "answer/table_terms.h"

namespace ks::answer::internal {

// The columns of `table` whose cells a question may say in full, in column order; worked out
// once per table.
const std::vector<CellsInFullColumn>& KeptCellsInFullColumns(const VTable& table);

// Reads the cells said in full over the free words of the question (or over words read as the
// cell's own column, whose hit is then dropped) as value hits, added to `accepted` and `values`;
// their terms are kept in `made`, which must outlive the hits. A run of words that would name two
// cells names none.
void ReadCellsInFull(Road& road, const VTable* table, std::vector<Hit>& accepted,
                     std::vector<Hit>& columns, std::vector<Hit>& values, std::deque<Term>& made);

}  // namespace ks::answer::internal
