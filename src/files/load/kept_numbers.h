// File: files/load/kept_numbers.h
//
// A column that holds numbers on every data row is read as text when a row left out of the load
// (a grand total, a note under the data) holds a word in it: a Rank column of "1" to "25" over
// a last row "Total". Loaded as text, its places sort as words ("10" before "2") and cannot be
// compared. Once the rows to load are known, such a column is typed as the rows kept show it.
//
// Pure function over its arguments; thread-safe.
//
// Example:
//   TypeKeptNumbers(rows.load, defs, locked);  // "Rank": VARCHAR -> BIGINT
#pragma once

#include <set>
#include <string>
#include <vector>

#include "files/core/parsed.h"
#include "files/core/rows.h"

namespace ks::files::load {

// Retypes each VARCHAR definition whose column in `kept` has a filled cell and whose every filled
// cell, its missing-value words aside, reads as a number: BIGINT when all are whole, else DOUBLE.
// A column stays text when any cell is a word, a percentage, a code written with a leading zero
// or plus sign, or a whole number beyond 64 bits. Definitions named (by original name) in `locked`
// keep their type, as do those without a column in `kept`.
void TypeKeptNumbers(const core::Rows& kept, std::vector<core::ColumnDef>& defs,
                     const std::set<std::string, std::less<>>& locked);

}  // namespace ks::files::load
