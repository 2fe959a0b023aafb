// File: answer/reader_comparatives.h
//
// Comparative adjectives that name a figure of their own: "warmer" asks about a temperature,
// "more densely populated" about a density, "longer" about a length. Read only where two named
// things are set against each other ("which is warmer, Spain or Italy"), and only when exactly
// one number column of the table is named for what the adjective measures; with none named, a
// table's one column of times ("1:56.42", or seconds under "Time") is what "faster", "quicker"
// and "shorter" have less of, and "slower" and "longer" more. Internal to the
// answer area; pure functions over the road, safe from any thread.
#pragma once

#include <optional>

#include "answer/reader_road.h"
#include "answer/reader_standings.h"
#include "answer/vocab.h"

namespace ks::answer::internal {

// True for a visible column of times: kept as text ("1:56.42") and read as its seconds, or a
// number column named for a time or a duration ("Time", "Lap time (s)").
bool HoldsTimes(const VColumn& column);

// The comparative adjective said in the question that names the reading's one figure, with its
// direction (`fewer` for "colder", "less densely populated", "faster" of a time) and its bytes;
// nullopt when there is none, two are said, or the reading's figure is another.
std::optional<Direction> ComparativeAdjective(const Road& road, const VTable& table);

// When the reading has no figure yet and keeps two values written "A or B", reads a free
// comparative adjective as the one number column named for what it measures ("which is warmer,
// Spain or Italy" compares the temperature), averaged where the question says "average";
// anything less certain (no such column, two of them, a figure already read) is left as read.
void ReadComparativeFigure(Road& road, const VTable* table);

// The figure a free comparative adjective of the question names over `table` ("wetter" the one
// column of precipitation), with its direction and bytes; nullopt when none is said free, two
// are, or no one number column is named for what it measures.
struct FigureOfComparative {
  const VColumn* figure = nullptr;
  Direction direction;
};
std::optional<FigureOfComparative> FreeComparativeFigure(const Road& road, const VTable& table);

}  // namespace ks::answer::internal
