// "Where was the last competition held", "where did the first race take place", "where was the
// last venue": "where" asks for the place of one row, and the edge word picks that row by the
// table's one time column. The place is ranked by the earliest (or latest) time of its rows,
// so a tie at the edge is shown as a tie, never settled by the file's order.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "answer/reader_standings.h"
#include "answer/reader_where_asked.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True when the word at `at` names the rows' occasions: a noun of occasions ("race",
// "competition"), a noun read for the rows, or the place column's own name ("the last venue").
bool NamesOccasionsOrPlace(const Road& road, std::string_view noun, size_t at,
                           const VColumn& place) {
  if (NamesOccasion(noun) || Words(place.name) == noun) return true;
  return std::any_of(road.row_nouns.begin(), road.row_nouns.end(),
                     [&](const auto& span) { return span.first == at; });
}

// True when the reading so far holds nothing but the columns the words name again: the column
// the noun after the edge names ("the last competition" over Competition), grouped or taken as
// the rows' noun, and the place column "where" may have been read as asking for. No condition,
// figure, ranking, period or shortcut.
bool NothingElseRead(const Road& road, std::string_view noun, const VColumn& place) {
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  if (!choices.filters.empty() || !choices.measures.empty() || !choices.columns.empty() ||
      choices.top || choices.row_place || choices.period || choices.compare ||
      !choices.share_of.empty() || !out.shortcut.empty() || out.wants_share || out.wants_change ||
      out.wants_trend || road.row_order_asked || !road.identifiers_named.empty()) {
    return false;
  }
  const auto named_again = [&](std::string_view column) {
    return EqualFold(column, place.name) || Words(column) == noun;
  };
  return std::all_of(choices.groupings.begin(), choices.groupings.end(),
                     [&](const Grouping& grouping) {
                       return grouping.grain.empty() && named_again(grouping.column);
                     }) &&
         std::all_of(road.noun_columns.begin(), road.noun_columns.end(),
                     [&](const VColumn* column) { return named_again(column->name); });
}

}  // namespace

void ReadWhereOfEdgeRow(Road& road, const VTable* table) {
  static const RE2 kAsked(
      R"(^\s*(where)\s+(?:was|were|is|are|did|does)\s+the\s+(very\s+)?)"
      R"((first|last|earliest|latest)\s+([a-z]+))"
      R"((?:\s+(held|hosted|staged|played|run|contested|(?:take|took)\s+place))?\s*[?.!]?\s*$)");
  if (table == nullptr) return;
  re2::StringPiece where, very, edge, noun, verb;
  if (!RE2::FullMatch(road.lowered, kAsked, &where, &very, &edge, &noun, &verb)) return;
  const VColumn* place = OnePlaceColumn(*table);
  const VColumn* time = TimeColumn(*table);
  // A finishing place ranks the rows as well as time does: "first" would be unsure.
  if (place == nullptr || time == nullptr || time->hidden || place == time ||
      PlaceColumn(*table) != nullptr || (!NamesSite(*place) && verb.empty())) {
    return;
  }
  const ByteSpan where_at = road.SpanOf(where);
  const ByteSpan edge_at = road.SpanOf(edge);
  const bool where_of_place = std::find(road.noun_columns.begin(), road.noun_columns.end(),
                                        place) != road.noun_columns.end();
  if ((!road.Free(where_at.start, where_at.end) && !where_of_place) ||
      !road.Free(edge_at.start, edge_at.end) ||
      !NamesOccasionsOrPlace(road, {noun.data(), noun.size()}, road.OffsetOf(noun), *place) ||
      !NothingElseRead(road, {noun.data(), noun.size()}, *place)) {
    return;
  }
  road.Take(where_at.start, where_at.end);
  road.Take(edge_at.start, edge_at.end);
  if (!very.empty()) road.TakeIfFree(very);
  road.TakeIfFree(noun);
  if (!verb.empty()) road.TakeIfFree(verb);
  road.out.group_at.clear();
  road.identifiers_named.clear();
  road.noun_columns.clear();
  const bool earliest = edge == "first" || edge == "earliest";
  RankByTime(road, *place, *time, earliest);
  // Two rows at the edge time held at two places leave "the last" unsure.
  road.out.one_value_asked = true;
  road.out.hints.push_back(StrCat("“where” asks for the ", place->name, " of the ",
                                  earliest ? "earliest" : "latest", " row by ", time->name));
}

}  // namespace ks::answer::internal
