// Two places said as ordinals and joined before one place column ("between the second and third
// rank", "the 2nd or the 3rd place") name two rows of that column, to be set against each other.
#pragma once

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "answer/reader_road.h"
#include "answer/vocab.h"

namespace ks::answer::internal {

// What JoinOrdinalPlaces changed: the conditions as they were, and the bytes of the ordinal it
// joined to them.
struct OrdinalPair {
  std::vector<Filter> filters_before;
  std::pair<size_t, size_t> joined;
};

// Joins the ordinal said before "and" or "or" to the condition read on the place after it (or
// joins two such conditions) into one condition on the two places; nullopt when nothing was
// joined.
std::optional<OrdinalPair> JoinOrdinalPlaces(Road& road, const VTable* table);

// Keeps the joined places when a reading set the two rows against each other, and takes the
// ordinal joined; otherwise puts the conditions back as they were read ("the revenue of the
// branches between second and fifth rank" is a range, or a list, never two rows compared).
void SettleOrdinalPair(Road& road, const std::optional<OrdinalPair>& joined);

}  // namespace ks::answer::internal
