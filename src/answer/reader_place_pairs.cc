// "States and territories", "countries and territories", "states and UTs", "counties and
// county-equivalents": official lists name their places so, and the second noun says the list
// holds a few places of another standing too. Once the first noun is read, the second names the
// same places.
#include <re2/re2.h>

#include "answer/reader_road.h"

namespace ks::answer::internal {

void TakeTerritoriesBesidePlaces(Road& road) {
  static const RE2 kPair(
      R"(\b(countries|country|states|state|provinces|province|counties|county|nations|nation)()\s*(?:and|or|&|/)\s*(?:(?:union|overseas|dependent)\s+)?(?:territories|territory|uts|ut|dependencies|county[\s-]equivalents?)\b)");
  re2::StringPiece rest(road.lowered);
  re2::StringPiece place;
  re2::StringPiece tail_at;
  while (RE2::FindAndConsume(&rest, kPair, &place, &tail_at)) {
    const size_t start = road.OffsetOf(place);
    const size_t tail = road.OffsetOf(tail_at);
    const size_t end = static_cast<size_t>(rest.data() - road.lowered.data());
    // "county" of "county-equivalents" may have been read as a column word already.
    if (road.Free(start, tail) || !road.Free(end - 1, end)) continue;
    for (size_t at = tail; at < end; ++at) {
      if (road.Free(at, at + 1)) road.Take(at, at + 1);
    }
  }
}

}  // namespace ks::answer::internal
