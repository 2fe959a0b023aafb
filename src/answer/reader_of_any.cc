// "The largest ending cash of any candidate", "the highest score by any player": one figure at
// its extreme over all the rows, not a ranking of the candidates or players.
#include <re2/re2.h>

#include "answer/reader_road.h"

namespace ks::answer::internal {

namespace {

// "the highest input price of any model" where the rows are the models, named by their name
// column: the extreme read of each row is one figure over all of them, not a ranking of the
// rows by it.
bool ExtremeOfAnyRowNamed(Road& road, const RE2& extreme, const RE2& any) {
  Parsed& out = road.out;
  Choices& choices = out.choices;
  if (choices.measures.size() != 1 ||
      (choices.measures.front().agg != "max" && choices.measures.front().agg != "min") ||
      choices.groupings.size() != 1 || choices.groupings.front().from != "default" ||
      !choices.groupings.front().grain.empty() || choices.top || choices.sort || out.wants_share ||
      out.wants_trend || out.wants_change || !RE2::PartialMatch(road.lowered, extreme)) {
    return false;
  }
  re2::StringPiece noun;
  if (!RE2::PartialMatch(road.lowered, any, &noun)) return false;
  const size_t at = road.OffsetOf(noun);
  // The noun after "any" was read as the rows the default grouping names.
  if (road.Free(at, at + 1)) return false;
  choices.groupings.clear();
  choices.output = "number";
  choices.output_from = "user";
  out.wants_rank = false;
  return true;
}

}  // namespace

void ReadExtremeOfAny(Road& road) {
  static const RE2 kExtreme(
      R"(\b(?:highest|largest|biggest|greatest|maximum|top|lowest|smallest|least|minimum)\b)");
  static const RE2 kAny(R"(\b(?:of|by|for|among|from)\s+any\s+(?:one\s+|single\s+)?()\w)");
  Parsed& out = road.out;
  Choices& choices = out.choices;
  if (ExtremeOfAnyRowNamed(road, kExtreme, kAny)) return;
  if (choices.measures.size() != 1 || choices.measures.front().agg != "sum" ||
      choices.groupings.size() != 1 || !choices.groupings.front().grain.empty() || choices.top ||
      choices.sort || out.wants_share || out.wants_trend || out.wants_change ||
      !RE2::PartialMatch(road.lowered, kExtreme)) {
    return;
  }
  re2::StringPiece noun;
  if (!RE2::PartialMatch(road.lowered, kAny, &noun)) return;
  const size_t at = road.OffsetOf(noun);
  // The word after "any" must be the column grouped by, read as a term.
  const auto mentioned = out.group_at.find(choices.groupings.front().column);
  if (mentioned == out.group_at.end() || mentioned->second != at) return;
  out.group_at.erase(mentioned);
  choices.groupings.clear();
  choices.output = "number";
  choices.output_from = "user";
  out.wants_rank = false;
}

}  // namespace ks::answer::internal
