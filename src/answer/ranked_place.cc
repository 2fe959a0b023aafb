/*
 * Puts a ranking place into words; a place of 1 or less gives "".
 */
#include "answer/ranked_place.h"

#include "answer/ordinal_words.h"
#include "base/strings.h"

namespace ks::answer {

std::string RankedPlaceWords(const Top& top) {
  if (top.place <= 1) return "";
  return StrCat(top.place, OrdinalEnding(top.place), top.asc ? " lowest" : " highest");
}

}  // namespace ks::answer
