// "Which rider had the least number of points": the rank word, "number of" and the figure are
// one phrase, as "the least points" is. A table with a column of shirt or race numbers ("No.")
// would otherwise take the "number" as that column and rank each rider and number pair.
#include "answer/reader_least.h"

#include <re2/re2.h>

#include <string_view>

namespace ks::answer::internal {

bool QuantityWordOfExtreme(const Road& road, const Hit& hit) {
  static const RE2 kRankBefore(
      R"((?:^|\s)(?:the\s+)?(?:most|least|fewest|highest|lowest|largest|smallest|greatest|)"
      R"(biggest|maximum|minimum)\s+(?:overall\s+|total\s+)?$)");
  static const RE2 kOfAfter(R"(^\s+of\s+[a-z])");
  if (hit.term == nullptr || hit.term->col == nullptr || hit.b > road.lowered.size()) return false;
  const std::string_view said = std::string_view(road.lowered).substr(hit.a, hit.b - hit.a);
  if (said != "number" && said != "amount") return false;
  const std::string_view after = std::string_view(road.lowered).substr(hit.b);
  return RE2::PartialMatch(re2::StringPiece(road.lowered.data(), hit.a), kRankBefore) &&
         RE2::PartialMatch(re2::StringPiece(after.data(), after.size()), kOfAfter);
}

}  // namespace ks::answer::internal
