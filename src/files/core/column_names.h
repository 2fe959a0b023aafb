// File: files/core/column_names.h
//
// Keeps the names proposed for loading unique. Tidying headers can fold
// different ones together ("Amount (USD)", "Amount USD" and "amount_usd" all
// tidy to amount_usd); a table cannot hold two columns of one name, so the
// later ones would be lost at loading. The first column of a name keeps it,
// each later one takes the first free of name_2, name_3, ... Names are compared
// without regard to letter case, as the files database compares them, and a
// suffix never takes a name some other column carries already.
//
// Pure function; callable from any thread.
//
// Example:
//   std::vector<ColumnGuess> guesses = ...;  // amount_usd, amount_usd, region
//   KeepSuggestedNamesUnique(guesses);       // amount_usd, amount_usd_2, region
#pragma once

#include <vector>

#include "files/core/parsed.h"

namespace ks::files::core {

void KeepSuggestedNamesUnique(std::vector<ColumnGuess>& columns);

}  // namespace ks::files::core
