// One place below the top of a ranking: "which region had the second highest revenue", "the 3rd
// most common status", "our second best selling product". The ordinal is taken before anything
// else is read, so that the rest reads as the ranking's top one it would be without it; at the
// end that ranking keeps the groups at the ordinal's place instead, tied groups sharing a place.
// Only a ranking of groups by one figure takes a place; any other reading leaves the question
// unanswered, as does an ordinal said twice.
#include <re2/re2.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "answer/ordinal_words.h"
#include "answer/ranked_place.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The ordinals a place below the top is said with, as a pattern's alternatives.
constexpr std::string_view kPlaceOrdinal =
    R"(second|third|fourth|fifth|sixth|seventh|eighth|ninth|tenth|eleventh|twelfth|)"
    R"(\d{1,3}(?:st|nd|rd|th))";

// The largest place read; a larger ordinal before a superlative is more likely something else.
constexpr int64_t kMostPlaces = 100;

// An ordinal right before a superlative that ranks ("second highest", "2nd-largest", "third
// most common", "fourth best selling"), with the ordinal's bytes; nullopt when there is none, or
// more than one.
struct PlaceSaid {
  int64_t place = 0;
  size_t start = 0;
  size_t end = 0;
};
std::optional<PlaceSaid> PlaceSaidIn(const Road& road) {
  static const RE2 kPlace(
      StrCat(R"(\b()", kPlaceOrdinal, R"()[\s-]+)",
             R"((?:most|least|fewest|highest|lowest|best|worst|largest|biggest|smallest|greatest|)"
             R"(tallest|longest|shortest|heaviest|lightest|oldest|youngest|newest|fastest|slowest|)"
             R"(cheapest|deepest|widest|strongest|weakest|busiest|richest|poorest|hottest|coldest|)"
             R"(warmest|wettest|driest)\b)"));
  std::optional<PlaceSaid> found;
  re2::StringPiece rest(road.lowered), ordinal;
  while (RE2::FindAndConsume(&rest, kPlace, &ordinal)) {
    if (found) return std::nullopt;
    const int64_t place = OrdinalPlace(std::string_view(ordinal.data(), ordinal.size()));
    if (place < 2 || place > kMostPlaces) return std::nullopt;
    const size_t start = road.OffsetOf(ordinal);
    found = PlaceSaid{.place = place, .start = start, .end = start + ordinal.size()};
  }
  return found;
}

// True when the reading is one ranking of groups by one figure, its top one kept, with nothing
// that sets the groups against others or shows more than the top.
bool RanksGroupsToTopOne(const Road& road) {
  const Choices& choices = road.out.choices;
  return choices.top && choices.top->n == 1 && choices.top->place == 0 &&
         choices.output == "ranking" && !choices.groupings.empty() &&
         choices.measures.size() == 1 && !choices.compare && choices.share_of.empty() &&
         !choices.row_place && !choices.against && road.out.shortcut.empty() &&
         !road.out.one_row_per;
}

}  // namespace

const std::string& OptionalPlaceOrdinal() {
  static const std::string kOptional = StrCat("(?:(?:", kPlaceOrdinal, R"()[\s-]+)?)");
  return kOptional;
}

void TakeRankedPlace(Road& road) {
  const std::optional<PlaceSaid> said = PlaceSaidIn(road);
  if (!said || !road.Free(said->start, said->end)) return;
  road.Take(said->start, said->end);
  road.ranked_place_unread = said->place;
}

void ReadRankedPlace(Road& road) {
  if (road.ranked_place_unread == 0 || !RanksGroupsToTopOne(road)) return;
  Top& top = *road.out.choices.top;
  top.place = static_cast<int>(road.ranked_place_unread);
  road.ranked_place_unread = 0;
  road.out.hints.push_back(StrCat("the groups at the ", RankedPlaceWords(top),
                                  " place are kept, groups with equal figures sharing one"));
}

}  // namespace ks::answer::internal
