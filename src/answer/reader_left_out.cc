// A value the question leaves out of the rows it asks about: "besides X, which ...", "aside from
// X", and "X and what other ..." (the asker names one row and asks for the rest).
#include <re2/re2.h>

#include <string>

#include "answer/reader_other_rows.h"
#include "answer/reader_road.h"

namespace ks::answer::internal {
namespace {

// "besides" or "aside from" a few words before the value ("besides the Belarus opponent"); a
// comma or a longer stretch ends what the word is said of.
const RE2& LeftOutBefore() {
  static const RE2 kPattern(R"(\b(besides|aside\s+from)\b[\w\s-]{0,24}["“'‘]?$)");
  return kPattern;
}

// "and what other" or "and which other" after the value, with more values before it in a list
// ("Alpha, Beta and which other team").
const RE2& OthersAskedAfter() {
  static const RE2 kPattern(
      R"(^["”'’]?(?:\s*,\s*[^,.?!;]{1,40}?)*\s*,?\s*(?:and|&)\s+(?:what|which)\s+other\b)");
  return kPattern;
}

}  // namespace

bool LeftOutOfTheOthers(Road& road, size_t start, size_t end) {
  const std::string_view lowered = road.lowered;
  re2::StringPiece word;
  if (RE2::PartialMatch(re2::StringPiece(lowered.data(), start), LeftOutBefore(), &word) &&
      !NegationSaidOfValueBefore(road, road.OffsetOf(word), start)) {
    // Taken again for each value of a list it is said of ("besides Alpha and Delta").
    const size_t at = road.OffsetOf(word);
    road.Take(at, at + word.size());
    return true;
  }
  return RE2::PartialMatch(re2::StringPiece(lowered.data() + end, lowered.size() - end),
                           OthersAskedAfter());
}

}  // namespace ks::answer::internal
