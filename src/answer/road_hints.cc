/*
 * Erases a road's hints in place wherever a plain, case-sensitive substring search finds the given
 * text.
 */
#include "answer/road_hints.h"

#include <string>

namespace ks::answer::internal {

void DropHints(Road& road, std::string_view part) {
  std::erase_if(road.out.hints,
                [&](const std::string& hint) { return hint.find(part) != std::string::npos; });
}

}  // namespace ks::answer::internal
