// File: answer/total_rows.h
//
// What marks a table's total row: the row that adds the listed rows up and stands among them
// without being one of them ("Total", "Grand total", "Career totals", "Sum", an election's
// tallies such as "Eligible voters" or "Invalid votes", or a count of the column's own things
// such as "40 opponents*" under Opponent). Every reading that must
// leave that row out, or decline over a table that holds one, asks here.
//
// Stateless; safe on any thread.
//
// Example:
//   LabelsTotalRow("Grand total", "");            // true
//   LabelsTotalRow("40 opponents*", "Opponent");  // true
//   LabelsTotalRow("3 Doors Down", "Artist");     // false
//   SurelyLabelsTotalRow(film, "Total Recall");    // false: a title, left to the doubts
#pragma once

#include <string>
#include <string_view>
#include <vector>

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

// True when `cell` of `column` labels a row of all the others so surely that a reading may
// leave the row out and answer: a plain word of totals ("Total", "Grand total", "Sum",
// "Overall", "League total"), "All" before a plural ("All industries"), a row the load found to
// add up the rest, or "Total" before a word that says what it adds up: the column's name, another
// cell of the column or a plural ("Total towns"), where it is the column's one such label ("TOTAL
// MAINLAND" beside "TOTAL ISLANDS" split the table into parts). A title such as "Total Recall"
// under Film is none of these: LabelsTotalRowOf still takes it, and the readings that meet it
// decline rather than leave a film out; so do readings over a count of the column's own things ("40
// opponents*").
bool SurelyLabelsTotalRow(const VColumn& column, std::string_view cell);

// The sampled cells of `column` that SurelyLabelsTotalRow, in the samples' order.
std::vector<std::string> SureTotalRowLabels(const VColumn& column);

// True when every total row of `table` can be left out by its labels: no column labels one
// (TotalRowColumn is null), or that column is wholly sampled and each of its cells that
// LabelsTotalRowOf also SurelyLabelsTotalRow. Readings that would rank or count a total row as
// one more of the things listed go on over such a table, leaving the row out.
bool TotalRowsSurelyLeftOut(const VTable& table);

// The text column of `table` whose sampled cells hold a total row's label, or which the load
// found to label one; null when none does.
// Read from the table's terms: the samples are looked through once per table.
const VColumn* TotalRowColumn(const VTable& table);

// The index of that column, or -1: what the table's terms keep (WorkOutTableTerms).
int FindTotalRowColumn(const VTable& table);

}  // namespace ks::answer
