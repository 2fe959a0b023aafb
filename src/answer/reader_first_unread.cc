// "What was the last price for GOOG", "who was their last coach": "last" is passed over as a word
// of periods ("last month"), so where no period nor any reading of an edge took it, the question
// would be answered as if it were not said (the average price). Said after "the" or a possessive
// it asks for the last of something, which no reading read: the reading is left unsure.
#include <re2/re2.h>

#include "answer/reader_road.h"

namespace ks::answer::internal {

bool LastWordUnread(const Road& road) {
  static const RE2 kLast(R"(\b(?:the|his|her|its|their|our|your|whose)\s+(?:very\s+)?(last)\b)");
  re2::StringPiece rest(road.lowered), word;
  while (RE2::FindAndConsume(&rest, kLast, &word)) {
    const size_t start = road.OffsetOf(word);
    if (road.Free(start, start + word.size())) return true;
  }
  return false;
}

}  // namespace ks::answer::internal
