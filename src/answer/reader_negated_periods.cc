// "How many titles other than in 1999", "which seasons not in the 1990s": a period said after a
// word that sets it aside asks for the rest of the time, which no period of the reading keeps.
// Unless a condition of the reading already leaves something out, such a reading would answer
// for the period itself; it is left unsure instead.
#include <re2/re2.h>

#include <algorithm>
#include <string_view>

#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {

bool PeriodSaidNegated(Road& road) {
  static const RE2 kSetAside(
      R"(\b(besides|other\s+than|except(?:\s+for)?|apart\s+from|aside\s+from|excluding|not|)"
      R"(outside(?:\s+of)?)\s+(?:(?:in|during|for|of|from)\s+)?$)");
  const Choices& choices = road.out.choices;
  if (std::any_of(choices.filters.begin(), choices.filters.end(), [](const Filter& filter) {
        return filter.op == "!=" || filter.op == "not_in";
      })) {
    return false;
  }
  for (const Found& found : road.out.periods) {
    if (!found.period) continue;
    const std::string_view before = std::string_view(road.lowered).substr(0, found.at);
    re2::StringPiece word;
    if (!RE2::PartialMatch(re2::StringPiece(before.data(), before.size()), kSetAside, &word)) {
      continue;
    }
    road.out.hints.push_back(StrCat("“", std::string_view(word.data(), word.size()), " ",
                                    found.period->phrase,
                                    "” sets the period aside, which no reading here keeps"));
    return true;
  }
  return false;
}

}  // namespace ks::answer::internal
