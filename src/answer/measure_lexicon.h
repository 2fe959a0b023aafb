// File: answer/measure_lexicon.h
//
// One lexicon of the everyday words people use for what a figure measures, beside the words a
// header writes it with: "how windy" of a wind column, "weight" and "how heavy" of a body mass,
// "fuel economy" of miles per gallon, "the high temperature" of temp_max, "debt" of debts owed,
// "spending" of disbursements. A kind of figure names a column only where
// exactly one visible number column of the table is headed as that kind (by a word of the kind,
// or by a unit the kind is written in); where two are, the words name neither.
//
// Example:
//   AddMeasureKindNames(weather, wind, "wind", names);            // {"how windy", ...}
//   AddMeasureKindNames(penguins, body_mass, "body mass g", names);  // {"weight", "how heavy"}
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "answer/vocab.h"

namespace ks::answer {

// Adds to `names` the everyday words of each kind of figure `column` (whose name as words is
// `words`) is the one figure of in `table`. A word is left out where the column is already called
// so, or where another column is called so or holds it as a word of its name.
void AddMeasureKindNames(const VTable& table, const VColumn& column, std::string_view words,
                         std::vector<std::string>& names);

}  // namespace ks::answer
