// "Where was the last competition held", "where did the first race take place", "where was the
// last venue", "where was the last Melbourne Marathon held": "where" asks for the place of one
// row, and the edge word picks that row by the table's one time column, among the rows the
// values said keep. The place is ranked by the earliest (or latest) time of its rows,
// so a tie at the edge is shown as a tie, never settled by the file's order.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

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

// True when the words between the edge and the verb ("the last Melbourne Marathon") were all
// read as the values the reading keeps rows by, each said there in full: the conditions pick
// the occasions, and the edge the one of them.
bool OccasionsNamedByValues(const Road& road, re2::StringPiece said, const VColumn& place,
                            const VColumn& time) {
  const std::vector<Filter>& filters = road.out.choices.filters;
  const ByteSpan span = road.SpanOf(said);
  for (size_t at = span.start; at < span.end; ++at) {
    if (road.lowered[at] != ' ' && road.Free(at, at + 1)) return false;
  }
  const std::string_view words(said.data(), said.size());
  return !filters.empty() && std::all_of(filters.begin(), filters.end(), [&](const Filter& filter) {
    return filter.from == "user" && filter.op == "=" && filter.values.size() == 1 &&
           filter.values.front().is_string() && !EqualFold(filter.column, place.name) &&
           !EqualFold(filter.column, time.name) &&
           words.find(LowerKeepOffsets(filter.values.front().get<std::string>())) !=
               std::string_view::npos;
  });
}

// True when the reading so far holds nothing but the columns the words name again: the column
// the noun after the edge names ("the last competition" over Competition), grouped or taken as
// the rows' noun, and the place column "where" may have been read as asking for. No figure,
// ranking, period or shortcut, and conditions only where the occasions are named `by_values`.
bool NothingElseRead(const Road& road, std::string_view noun, const VColumn& place,
                     bool by_values) {
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  if (choices.filters.empty() == by_values || !choices.measures.empty() ||
      !choices.columns.empty() || choices.top || choices.row_place || choices.period ||
      choices.compare || !choices.share_of.empty() || !out.shortcut.empty() || out.wants_share ||
      out.wants_change || out.wants_trend || road.row_order_asked ||
      !road.identifiers_named.empty()) {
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
      R"((first|last|earliest|latest)\s+([a-z0-9][^?.!]*?))"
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
  const std::string_view said(noun.data(), noun.size());
  const bool by_values = OccasionsNamedByValues(road, noun, *place, *time);
  const bool by_noun = !by_values && said.find(' ') == std::string_view::npos &&
                       NamesOccasionsOrPlace(road, said, road.OffsetOf(noun), *place);
  if ((!road.Free(where_at.start, where_at.end) && !where_of_place) ||
      !road.Free(edge_at.start, edge_at.end) || (!by_values && !by_noun) ||
      !NothingElseRead(road, said, *place, by_values)) {
    return;
  }
  road.Take(where_at.start, where_at.end);
  road.Take(edge_at.start, edge_at.end);
  if (!very.empty()) road.TakeIfFree(very);
  if (by_noun) road.TakeIfFree(noun);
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
