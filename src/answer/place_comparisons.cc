/*
 * Tells from a comparison's first word and the column's name whether it speaks of a number or of a
 * standing, and gives the opposite operator for one that must be turned.
 */
#include "answer/place_comparisons.h"

#include <re2/re2.h>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/reader_standings.h"

namespace ks::answer::internal {

bool OrdersByPlace(const VColumn& column) { return NamesPlaceInOrder(column.words); }

void TakeReachedAfter(Road& road, size_t end) {
  static const RE2 kReached(
      R"(^\s+((?:reached|achieved|attained|earned|obtained|secured|gained))\b)");
  re2::StringPiece verb;
  // The pattern is anchored at `end`, and `verb` is a piece of road.lowered itself, not a copy, so
  // it still marks where the word stands.
  if (RE2::PartialMatch(re2::StringPiece(road.lowered).substr(end), kReached, &verb)) {
    road.TakeIfFree(verb);
  }
}

PlaceSense PlaceSenseOf(const VColumn& column, std::string_view comparison) {
  if (!comparison.starts_with("higher") && !comparison.starts_with("above") &&
      !comparison.starts_with("lower") && !comparison.starts_with("below")) {
    return PlaceSense::kAsSaid;
  }
  if (!OrdersByPlace(column)) return PlaceSense::kAsSaid;
  // A lower place is a worse one to some and a smaller number to others.
  if (comparison.starts_with("lower")) return PlaceSense::kUnsure;
  // "above 10" on a column that orders by place but is not named for places stays unsure.
  return NamedForPlaces(column.name) ? PlaceSense::kTurned : PlaceSense::kUnsure;
}

std::string TurnedRound(std::string_view op) {
  if (op == ">") return "<";
  if (op == ">=") return "<=";
  if (op == "<") return ">";
  if (op == "<=") return ">=";
  return std::string(op);
}

}  // namespace ks::answer::internal
