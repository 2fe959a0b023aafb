// "Where was the race before Monterrey": the "where" a question about the row beside a named
// one opens with asks for the place that row stands for, which the reading already shows when
// the column shown records places. Where the noun of the occasion named the column shown ("where
// was the next race" showing the race's name), the table's one column of places is shown in its
// stead; over any other column "where" asks for something not shown and stays unread.
#include <re2/re2.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/reader_road.h"
#include "answer/reader_where_asked.h"
#include "base/strings.h"

namespace ks::answer::internal {

bool NamesOccasion(std::string_view word) {
  static const RE2 kOccasion(
      R"(race|game|match|event|tournament|meet|meeting|show|concert|stage|leg|round|fight|bout|)"
      R"(contest|competition|festival|edition|championship|final|stop)");
  return RE2::FullMatch(word, kOccasion);
}

namespace {

// True for a text column whose name says it records places.
bool RecordsPlaces(const VColumn& column) {
  static const RE2 kPlaceName(
      R"(\b(?:location|locations|city|venue|town|site|stadium|arena|ground|circuit|track)\b)");
  return column.kind == "text" && RE2::PartialMatch(Words(column.name), kPlaceName);
}

// "where was the next race after X" showing the column of the races' names, which the noun of
// an occasion after "the" named: that noun says what the rows are, and "where" asks for the
// table's one column of places at the row; null when the question is not so.
const VColumn* PlaceOfOccasionShown(const Road& road, const VTable& table, const VColumn& shown) {
  static const RE2 kOccasionShown(R"(^\s*where\s+(?:is|was|are|were|will\s+be)\s+the\s+)"
                                  R"((?:(?:next|previous|following|preceding)\s+)?([a-z]+)\b)");
  re2::StringPiece noun;
  if (!RE2::PartialMatch(road.lowered, kOccasionShown, &noun) ||
      !NamesOccasion(std::string_view(noun.data(), noun.size())) || Words(shown.name) != noun) {
    return nullptr;
  }
  const VColumn* place = OnePlaceColumn(table);
  return place != nullptr && place != &shown && !place->personal && RecordsPlaces(*place) ? place
                                                                                          : nullptr;
}

}  // namespace

void TakeWhereOfPlaceShown(Road& road, const VTable* table) {
  Choices& choices = road.out.choices;
  const std::optional<RowPlace>& place = choices.row_place;
  if (table == nullptr || !place || place->value.empty() ||
      (place->place != "after" && place->place != "before") || choices.columns.size() != 1) {
    return;
  }
  const VColumn* shown = table->Column(choices.columns.front());
  if (shown == nullptr) return;
  if (!RecordsPlaces(*shown)) {
    const std::string named_by_noun = shown->name;
    shown = PlaceOfOccasionShown(road, *table, *shown);
    if (shown == nullptr) return;
    choices.columns = {shown->name};
    std::erase_if(road.out.hints, [&](const std::string& hint) {
      return hint == StrCat(named_by_noun, " is taken from the row at that place in the file");
    });
    road.out.hints.push_back(
        StrCat(shown->name, " is taken from the row at that place in the file"));
  }
  static const RE2 kWhere(R"(^\s*(where)\s+(?:is|was|are|were|will)\b)");
  re2::StringPiece where;
  if (!RE2::PartialMatch(road.lowered, kWhere, &where)) return;
  const size_t start = road.OffsetOf(where);
  if (road.Free(start, start + where.size())) {
    road.Take(start, start + where.size());
    road.out.hints.push_back(StrCat("“", road.question.substr(start, where.size()),
                                    "” asks for the ", shown->name, " of that row"));
  }
  // "where was the previous race location": a noun of an occasion joined to the name of the
  // column shown says what the rows are, as "which race" would. Any other word there ("the
  // previous home location") may keep the rows to some of them, and stays unread.
  static const RE2 kNounOfShown(
      R"(^\s*where\s+(?:is|was|are|were|will)\s+the\s+(?:(?:next|previous|following|preceding)\s+)?)"
      R"(([a-z]+)\s+)");
  re2::StringPiece noun;
  if (!RE2::PartialMatch(road.lowered, kNounOfShown, &noun)) return;
  const size_t noun_at = road.OffsetOf(noun);
  const size_t noun_end = noun_at + noun.size();
  const size_t after = road.lowered.find_first_not_of(' ', noun_end);
  if (after == std::string::npos || !road.Free(noun_at, noun_end) ||
      !NamesOccasion(std::string_view(noun.data(), noun.size()))) {
    return;
  }
  for (const std::string& name : {shown->chat, shown->name}) {
    const std::string said = LowerKeepOffsets(name);
    if (!said.empty() && SaidAt(road, after, said)) {
      road.Take(noun_at, noun_end);
      return;
    }
  }
}

}  // namespace ks::answer::internal
