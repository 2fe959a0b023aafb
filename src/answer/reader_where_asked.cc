// "Where was the 1994 final held": "where" asks for the place the rows picked record, which a
// table keeps in one column named for it. Two such columns ("Venue" beside "City") each answer
// "where" in their own way, so the question is left unread unless it names one of them.
#include "answer/reader_where_asked.h"

#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "answer/ascii.h"
#include "answer/reader_when_plain.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The opening "where was|did|is ...".
bool OpensWithWhere(const Road& road, re2::StringPiece* where) {
  static const RE2 kWhere(R"(^\s*(where)\s+(?:did|does|do|was|were|is|are|has|have|had|will)\b)");
  return RE2::PartialMatch(road.lowered, kWhere, where);
}

// True when the reading so far only picks rows by values the question said, none of them of
// `place`: no figure, column, breakdown (but of a column kept to one value), ranking, period or
// shortcut.
bool OnlyRowsPicked(const Road& road, const VColumn& place) {
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  const bool grouped = std::any_of(
      choices.groupings.begin(), choices.groupings.end(),
      [&](const Grouping& grouping) { return !GroupingKeptToOneValue(choices, grouping); });
  if (!choices.measures.empty() || !choices.columns.empty() || grouped || choices.top ||
      choices.row_place || choices.compare || !choices.share_of.empty() || !out.shortcut.empty() ||
      out.wants_rank || out.wants_share || out.wants_change || out.wants_trend ||
      road.row_order_asked || !road.identifiers_named.empty() || !road.noun_columns.empty() ||
      choices.filters.empty()) {
    return false;
  }
  return std::all_of(choices.filters.begin(), choices.filters.end(), [&](const Filter& filter) {
    return filter.from == "user" && !EqualFold(filter.column, place.name);
  });
}

// Takes the verb that says only that the thing asked stood or happened at the place shown: "was
// held", "is located", "took place".
void TakeVerbOfPlace(Road& road) {
  static const RE2 kPassive(
      R"(\b(?:was|were|is|are|be|been|being)\s+(held|located|situated|based|hosted|staged|played)\b)");
  // "in which county was Bardney Abbey located": the verb closes the question, after the thing.
  static const RE2 kClosing(
      R"(^\s*\S.*\b(?:was|were|is|are)\b.*\s(held|located|situated|based|hosted|staged|played)\s*[?.!]*\s*$)");
  static const RE2 kTookPlace(R"(\b((?:take|takes|took|taken|taking)\s+place)\b)");
  re2::StringPiece verb;
  if (RE2::PartialMatch(road.lowered, kPassive, &verb)) road.TakeIfFree(verb);
  if (RE2::PartialMatch(road.lowered, kClosing, &verb)) road.TakeIfFree(verb);
  if (RE2::PartialMatch(road.lowered, kTookPlace, &verb)) road.TakeIfFree(verb);
  TakeVerbOfMeeting(road);
}

// True when the question says that the thing asked stands, happened or comes from somewhere
// ("was held", "is located", "took place", "is X from"): a town or a land then answers it. "Where
// did X play" over a land may ask for a team's land or the player's own.
bool SaysWhereThingIs(const Road& road) {
  static const RE2 kStands(
      R"(\b(?:held|located|situated|based|hosted|staged|born|(?:take|takes|took|taken|taking)\s+place)\b|\sfrom\s*[?.!]*\s*$)");
  return RE2::PartialMatch(road.lowered, kStands);
}

// Takes "located" in "which abbey was located in Abbey Dore" where the place after it is kept
// as a value of a column of places and nothing is counted or added up: the verb says only that
// the rows stand there.
void TakeVerbBeforePlaceKept(Road& road, const VTable& table) {
  // Over a count ("how many competitions were held in Rio") the verb may say which rows count.
  if (!road.out.choices.measures.empty()) return;
  static const RE2 kVerb(
      R"(\b(?:was|were|is|are)\s+(located|situated|based|held|hosted|staged)\s+(?:in|at)\s+)");
  for (const Filter& filter : road.out.choices.filters) {
    const VColumn* column = table.Column(filter.column);
    if (filter.from != "user" || filter.op != "=" || filter.values.size() != 1 ||
        !filter.values.front().is_string() || column == nullptr || !NamesPlaceColumn(*column)) {
      continue;
    }
    const std::string value = LowerKeepOffsets(filter.values.front().get<std::string>());
    re2::StringPiece rest(road.lowered), verb;
    while (RE2::FindAndConsume(&rest, kVerb, &verb)) {
      if (std::string_view(rest.data(), rest.size()).starts_with(value)) road.TakeIfFree(verb);
    }
  }
}

}  // namespace

const VColumn* OnePlaceColumn(const VTable& table) {
  const VColumn* place = nullptr;
  for (const VColumn& column : table.Columns()) {
    if (column.hidden || !NamesPlaceColumn(column)) continue;
    if (place != nullptr) return nullptr;
    place = &column;
  }
  return place;
}

bool NamesSite(const VColumn& column) {
  static const RE2 kSite(R"((?:^|.* )(?:venue|location|site|stadium|arena|ground|circuit)s?)");
  return RE2::FullMatch(Words(column.name), kSite);
}

void TakeVerbOfMeeting(Road& road) {
  static const RE2 kMet(
      R"(^\s*(?:when|where)\s+(?:did|does|do)\s+(?:[a-z'.-]+\s+){1,4}?(play|face|meet)\b)");
  re2::StringPiece verb;
  if (RE2::PartialMatch(road.lowered, kMet, &verb)) road.TakeIfFree(verb);
  // "the only time they played the Montreal Concordes": the verb right before a side kept.
  static const RE2 kMeetingBefore(R"(\b(play|played|face|faced|meet|met)\s+(?:the\s+)?)");
  for (const Filter& filter : road.out.choices.filters) {
    if (filter.from != "user" || filter.op != "=" || filter.values.size() != 1 ||
        !filter.values.front().is_string()) {
      continue;
    }
    const std::string value = LowerKeepOffsets(filter.values.front().get<std::string>());
    re2::StringPiece rest(road.lowered);
    while (RE2::FindAndConsume(&rest, kMeetingBefore, &verb)) {
      if (std::string_view(rest.data(), rest.size()).starts_with(value)) road.TakeIfFree(verb);
    }
  }
}

void TakeNounOfOccasion(Road& road) {
  static const RE2 kOccasion(
      R"(^\s*(?:when|where|(?:in\s+)?(?:what|which)\s+year)\s+(?:was|is|were|are|did|does|will)\s+the\s+([a-z]+)\b)");
  re2::StringPiece noun;
  if (RE2::PartialMatch(road.lowered, kOccasion, &noun) &&
      NamesOccasion(std::string_view(noun.data(), noun.size()))) {
    road.TakeIfFree(noun);
  }
}

bool NamesPlaceColumn(const VColumn& column) {
  static const RE2 kPlace(
      R"((?:^|.* )(venue|location|city|town|country|county|state|province|site|stadium|arena|)"
      R"(ground|circuit|hometown|birthplace)s?)");
  static const RE2 kPlaceOf(R"((?:place|city|town|country)\s+of\s+(?:birth|origin))");
  if (column.kind != "text" || column.personal) return false;
  const std::string words = Words(column.name);
  // "Venue" or "Host city": the last word names the place; longer names say more than it.
  const size_t spaces = static_cast<size_t>(std::count(words.begin(), words.end(), ' '));
  return (spaces <= 1 && RE2::FullMatch(words, kPlace)) || RE2::FullMatch(words, kPlaceOf);
}

namespace {

// The column "where" asks for: the table's one column of places, else, for "where is X from"
// over a table with no column of places, its one column of nationalities ("Nationality",
// "Nation"), whose cells name the land a person comes from. Null when none is sure.
const VColumn* PlaceAskedByWhere(const Road& road, const VTable& table) {
  const bool places =
      std::any_of(table.Columns().begin(), table.Columns().end(),
                  [](const VColumn& column) { return !column.hidden && NamesPlaceColumn(column); });
  if (places) return OnePlaceColumn(table);
  static const RE2 kFrom(R"(\sfrom\s*[?.!]*\s*$)");
  static const RE2 kNationality(R"(nationality|nation|citizenship)");
  if (!RE2::PartialMatch(road.lowered, kFrom)) return nullptr;
  return OnlyColumnWhere(table, [](const VColumn& column) {
    return !column.hidden && !column.personal && column.kind == "text" &&
           RE2::FullMatch(Words(column.name), kNationality);
  });
}

// True when the column shown is a latitude or a longitude the question names after its opening
// "where" ("where was the warbler on 2015-05-10? latitude please"): of a position kept as two
// coordinates, the one named is what "where" asks.
bool CoordinateNamedAfterWhere(const Road& road, const VColumn& shown) {
  static const RE2 kLatitude(R"(lat|latitude)");
  static const RE2 kLongitude(R"(lon|lng|long|longitude)");
  static const RE2 kNamed(R"(\b(lat|latitude|lon|lng|longitude)\b)");
  if (shown.kind != "number" || shown.hidden) return false;
  const std::string name = Words(shown.name);
  const bool latitude = RE2::FullMatch(name, kLatitude);
  if (!latitude && !RE2::FullMatch(name, kLongitude)) return false;
  re2::StringPiece where;
  if (!OpensWithWhere(road, &where)) return false;
  const size_t after = road.OffsetOf(where) + where.size();
  re2::StringPiece rest(road.lowered.data() + after, road.lowered.size() - after);
  re2::StringPiece named;
  if (!RE2::PartialMatch(rest, kNamed, &named)) return false;
  const std::string said(named.data(), named.size());
  const size_t at = road.OffsetOf(named);
  // The word must be the one the shown column was read from, not left over.
  return !road.Free(at, at + named.size()) &&
         (latitude ? RE2::FullMatch(said, kLatitude) : RE2::FullMatch(said, kLongitude));
}

}  // namespace

void LetWhereAskForPlace(Road& road, const VTable* table) {
  if (table == nullptr) return;
  re2::StringPiece where;
  if (!OpensWithWhere(road, &where)) return;
  const size_t start = road.OffsetOf(where);
  const VColumn* place = PlaceAskedByWhere(road, *table);
  if (place == nullptr || !road.Free(start, start + where.size()) ||
      (!NamesSite(*place) && !SaysWhereThingIs(road)) || !OnlyRowsPicked(road, *place)) {
    return;
  }
  // The groupings only restate the conditions. The look-up decides whether the rows picked are
  // sure, and shows the column.
  road.out.group_at.clear();
  road.out.choices.groupings.clear();
  road.noun_columns.push_back(place);
  road.out.hints.push_back(
      StrCat("“", road.question.substr(start, where.size()), "” asks for the ", place->name));
}

void TakeWhereOfPlaceAsked(Road& road, const VTable* table) {
  if (table == nullptr) return;
  TakeVerbBeforePlaceKept(road, *table);
  Choices& choices = road.out.choices;
  // The coordinate read as a figure of the rows picked ("where was the warbler on 2015-05-10?
  // latitude") is the cell of one position: shown only when the rows hold one, never averaged.
  if (choices.measures.size() == 1 && choices.columns.empty() && choices.groupings.empty() &&
      !choices.row_place && !choices.top && !choices.filters.empty()) {
    const VColumn* figure = table->Column(choices.measures.front().column);
    re2::StringPiece where;
    if (figure == nullptr || !CoordinateNamedAfterWhere(road, *figure) ||
        !OpensWithWhere(road, &where) || !road.Free(where)) {
      return;
    }
    road.TakeIfFree(where);
    choices.measures.clear();
    choices.columns = {figure->name};
    choices.output = "list";
    choices.output_from = "user";
    road.out.one_value_asked = true;
    road.out.hints.push_back(StrCat("“where” asks for the ", figure->name, " of the rows picked"));
    return;
  }
  if (choices.output != "list" || choices.columns.size() != 1 || !choices.measures.empty() ||
      !choices.groupings.empty() || choices.row_place) {
    return;
  }
  const VColumn* shown = table->Column(choices.columns.front());
  if (shown != nullptr && CoordinateNamedAfterWhere(road, *shown)) {
    re2::StringPiece where;
    if (OpensWithWhere(road, &where)) road.TakeIfFree(where);
    return;
  }
  const VColumn* asked_by_where = PlaceAskedByWhere(road, *table);
  if (shown == nullptr || (!NamesPlaceColumn(*shown) && shown != asked_by_where)) return;
  re2::StringPiece where;
  if (OpensWithWhere(road, &where)) {
    // "Where" asks for this column only where no other column of places competes, and for a
    // town or a land only where the question says the thing stands there. Where another
    // reading took "where" for the column, the verb is still left unread beside a rival.
    if (asked_by_where != shown || (!NamesSite(*shown) && !SaysWhereThingIs(road))) return;
    road.TakeIfFree(where);
  }
  TakeVerbOfPlace(road);
  TakeNounOfOccasion(road);
}

}  // namespace ks::answer::internal
