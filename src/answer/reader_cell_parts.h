// File: answer/reader_cell_parts.h
//
// A value named by part of its cell: a surname for the whole name ("how many goals did smith
// score" over John Smith), some words of a longer name ("the bay hawks"), or the cell's words
// with its punctuation and spacing left out ("h.c. mcneile" for H. C. McNeile). Words of the
// question that no column or cell term holds are held against the words of each sampled cell of
// the table's visible text columns, after case, accents, punctuation and spacing are made alike
// (a dash joins two words into one: "season" is no part of "Pre-season"). The longest run of
// them that some cell holds names a value only where:
//   - exactly one cell of one column holds it, and every text column of the table is wholly
//     sampled, so that no unseen cell may hold it too;
//   - the run says more than a common word: a stop word, a number, a word of a column's or the
//     table's name, a direction or a month alone names no cell;
//   - the cell is a name (its words begin with capitals), the run is most of it, leaves out no
//     number ("route" is not Route 66) and no words but a note in brackets, and is not one name
//     of a pair joined by "&" or "and";
//   - no word said just before it says something the cell does not ("new jersey" is not Jersey
//     City), and the cell's own column is not named right after it ("music labels");
//   - the question asks for no row beside another ("before", "next", "first"): the reading of
//     places names rows by part of a cell itself.
// Anything else names nothing, and the words are left for the other readings.
//
// The words of the table's cells are worked out once per table (TableTerms::cell_parts); the
// terms are made per question. Internal to the answer area; plain functions over read-only
// inputs.
//
// Example:
//   for (Term& term : CellPartTerms(road, taken)) place(term);
//   // "smith" over a Player column of "John Smith", "Ann Lee": {"smith", value "John Smith"}
#pragma once

#include <vector>

#include "answer/reader_road.h"
#include "answer/table_terms.h"

namespace ks::answer::internal {

// The words of the cells of `table`'s visible text columns, for CellPartTerms.
CellPartIndex WorkOutCellParts(const VTable& table);

// The value terms the free words of the question (no byte of them in `taken` nor taken on the
// road) name by part of a cell, as the header says; each term's words are the question's own
// words, so that they are placed where they stand.
std::vector<Term> CellPartTerms(const Road& road, const Marks& taken);

}  // namespace ks::answer::internal
