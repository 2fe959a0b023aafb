// Rows named by a bare noun phrase. "Cars from Japan", "airports in Palau", "the flights from
// ORD": the rows' plural noun said first, then a preposition and a condition, with no verb and
// no word that asks how many, names the rows a person wants to see, as "show me cars from Japan"
// does. A count of them would answer a figure nobody asked for.
#include <re2/re2.h>

#include <string_view>
#include <vector>

#include "answer/reader_road.h"

namespace ks::answer::internal {

bool BareRowsListed(const Road& road, const std::vector<Hit>& nouns) {
  // Only an article or "all" may stand before the noun: any other word ("number of", "which")
  // makes the phrase part of a question of another kind.
  static const RE2 kLead(R"(^\s*(?:(?:all\s+(?:of\s+)?)?the\s+|all\s+)?$)");
  static const RE2 kPreposition(R"(^\s+(?:from|in|with|of|at)\s+\S)");
  // A finite verb after the phrase makes it the subject of a question ("cars from Japan have
  // how many cylinders", "airports in Palau are there"), not a list asked for.
  static const RE2 kClauseVerb(
      R"(\b(?:is|are|was|were|be|been|being|has|have|had|do|does|did|can|could|will|would|)"
      R"(should|there|how|what|which|who|whose|when|where|why)\b)");
  const Choices& choices = road.out.choices;
  if (nouns.empty() || choices.filters.empty() || road.out.wants_rank || road.out.wants_share ||
      !choices.groupings.empty() || choices.top || GroupedByWord(road) || AsksForCount(road)) {
    return false;
  }
  const Hit& noun = nouns.front();
  const std::string_view lowered = road.lowered;
  if (noun.b <= noun.a || noun.b >= lowered.size() || lowered[noun.b - 1] != 's') return false;
  const std::string_view before = lowered.substr(0, noun.a);
  const std::string_view after = lowered.substr(noun.b);
  return RE2::FullMatch(re2::StringPiece(before.data(), before.size()), kLead) &&
         RE2::PartialMatch(re2::StringPiece(after.data(), after.size()), kPreposition) &&
         !RE2::PartialMatch(re2::StringPiece(after.data(), after.size()), kClauseVerb);
}

}  // namespace ks::answer::internal
