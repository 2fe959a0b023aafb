// File: answer/reader_values_of_columns.h
//
// The values of two columns a reading could not place, kept for the engine. Internal to the
// reader.
#pragma once

#include "answer/reader_road.h"

namespace ks::answer::internal {

// Keeps in Parsed::values_of_columns each value the reading left unplaced between the columns
// holding it, when the reading is incomplete for that; nothing otherwise.
void KeepValuesOfColumns(Road& road);

}  // namespace ks::answer::internal
