#include "answer/reader_list_standing.h"

#include <re2/re2.h>

#include "answer/reader_standings.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The nouns a list of standings is called by.
constexpr char kListNouns[] =
    R"((?:list|chart|charts|table|standings|rankings|ranking|leaderboard|results))";

const RE2& ListPhrase() {
  static const RE2 kPhrase(StrCat(R"(\b((?:on|in)\s+(?:the\s+)?)", kListNouns, R"()\b)"));
  return kPhrase;
}

}  // namespace

bool SaysStanding(const Road& road) {
  static const RE2 kStanding(R"(\b(above|below|ahead(?:\s+of)?|behind)\b)");
  static const RE2 kHigherOnList(StrCat(
      R"(\b(higher|lower)\s+(?:up\s+|down\s+)?(?:on|in)\s+(?:the\s+)?)", kListNouns, R"(\b)"));
  re2::StringPiece rest(road.lowered), word;
  while (RE2::FindAndConsume(&rest, kStanding, &word)) {
    const size_t start = road.OffsetOf(word);
    if (road.Free(start, start + word.size())) return true;
  }
  rest = road.lowered;
  while (RE2::FindAndConsume(&rest, kHigherOnList, &word)) {
    const size_t start = road.OffsetOf(word);
    if (road.Free(start, start + word.size())) return true;
  }
  return false;
}

void TakeListOfStanding(Road& road) { TakeFreeMatches(road, ListPhrase()); }

}  // namespace ks::answer::internal
