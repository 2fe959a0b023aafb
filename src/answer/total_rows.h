// File: answer/total_rows.h
//
// What marks a table's total row: the row that adds the listed rows up and stands among them
// without being one of them ("Total", "Grand total", "Career totals", "Sum", or a count
// of the column's own things such as "40 opponents*" under Opponent). Every reading that must
// leave that row out, or decline over a table that holds one, asks here.
//
// Stateless; safe on any thread.
//
// Example:
//   LabelsTotalRow("Grand total", "");            // true
//   LabelsTotalRow("40 opponents*", "Opponent");  // true
//   LabelsTotalRow("3 Doors Down", "Artist");     // false
#pragma once

#include <string_view>

#include "answer/vocab.h"

namespace ks::answer {

// True when `cell` labels a total row. `column_name` is the name of the column the cell stands
// in, which a count of its own things is read against; empty when not known.
bool LabelsTotalRow(std::string_view cell, std::string_view column_name);

// True when `cell` of `column` is the label of a row the load found to add up the others, which
// its words need not say ("Riverland" closing the list of its districts).
bool FoundToAddUpTheRest(const VColumn& column, std::string_view cell);

// True when `cell` of `column` labels a total row: by its words, or as the load found it.
bool LabelsTotalRowOf(const VColumn& column, std::string_view cell);

// The text column of `table` whose sampled cells hold a total row's label, or which the load
// found to label one; null when none does.
// Read from the table's terms: the samples are looked through once per table.
const VColumn* TotalRowColumn(const VTable& table);

// The index of that column, or -1: what the table's terms keep (WorkOutTableTerms).
int FindTotalRowColumn(const VTable& table);

}  // namespace ks::answer
