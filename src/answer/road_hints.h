// File: answer/road_hints.h
//
// The hints a reading keeps for the person asking are written by many passes; a later pass that
// reads the question anew lets go of the hints an earlier one left about what it could not read
// ("taken from the row at that place in the file"). Each call writes only the road it is given.
#pragma once

#include <string_view>

#include "answer/reader_road.h"

namespace ks::answer::internal {

// Drops every hint of `road` that holds `part`; the others keep their order.
void DropHints(Road& road, std::string_view part);

}  // namespace ks::answer::internal
