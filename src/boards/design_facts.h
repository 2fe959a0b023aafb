// File: boards/design_facts.h
//
// The design facts of a stored tile (design.h), read from its last value and the choices it
// asks on its board. Pure.
//
// Example:
//   design::Tile facts = FactsOf(view.tile, view.value, service.TileChoices(ctx, view.tile));
#pragma once

#include <optional>

#include "answer/choices.h"
#include "boards/design.h"
#include "boards/views.h"
#include "store/tiles.h"

namespace ks::boards {

// The facts of `tile` showing `value` and asking `choices` (none when they do not read).
design::Tile FactsOf(const store::Tile& tile, const TileValue& value,
                     const std::optional<answer::Choices>& choices);

}  // namespace ks::boards
