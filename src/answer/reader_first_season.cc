// "What was the result of the last game of the season": once the edge row is read (ranked by
// the table's date, or placed in the file's order), a closing "of the season" names the span
// the whole table covers, and says nothing more of the rows. Only over a table with no column of
// seasons or years: there the season may be one of several, and the edge of each is another row.
// Dates are seldom sampled, so a table of dates alone may still hold several seasons: its last
// row is the last of the latest season either way, but its first is read only where the dates
// seen lie within one season.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <utility>

#include "answer/check.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The earliest and latest years the sampled cells of a date column name; {0, 0} when none does.
std::pair<int, int> SampledYears(const VColumn& column) {
  static const RE2 kYear(R"(\b((?:1[89]|20)\d\d)\b)");
  int earliest = 0;
  int latest = 0;
  for (const std::string& sample : column.samples) {
    int year = 0;
    if (!RE2::PartialMatch(sample, kYear, &year)) continue;
    earliest = earliest == 0 ? year : std::min(earliest, year);
    latest = std::max(latest, year);
  }
  return {earliest, latest};
}

// True when the sampled cells of a date column lie more than a year apart: a season runs over
// at most two calendar years, so such a table holds several seasons.
bool DatesSpanSeasons(const VColumn& column) {
  const auto [earliest, latest] = SampledYears(column);
  return latest - earliest > 1;
}

// True when the table's date cells are seen to lie within one season: some date column's
// samples name years, at most a year apart.
bool DatesSeenInOneSeason(const VTable& table) {
  return std::any_of(table.Columns().begin(), table.Columns().end(), [](const VColumn& column) {
    const auto [earliest, latest] = SampledYears(column);
    return column.kind == "date" && earliest > 0 && latest - earliest <= 1;
  });
}

// True when a column of the table may tell one season or year from another: a year number, a
// column whose name says season or year ("Season", "Year", "Years active"), or dates sampled
// years apart.
bool TellsSeasonsApart(const VTable& table) {
  static const RE2 kSeasonWord(R"(\b(?:seasons?|years?|yr)\b)");
  return std::any_of(table.Columns().begin(), table.Columns().end(), [](const VColumn& column) {
    return YearNumber(column) || RE2::PartialMatch(column.words, kSeasonWord) ||
           (column.kind == "date" && DatesSpanSeasons(column));
  });
}

// True when the reading has placed the one row at an edge: the top or bottom row of the file, or
// the earliest or latest of a date (as one value, or as the top of a ranking by it).
bool EdgeRowRead(const Road& road, const VTable& table) {
  const Choices& choices = road.out.choices;
  if (choices.row_place) {
    return (choices.row_place->place == "first" || choices.row_place->place == "last") &&
           choices.measures.empty();
  }
  if (choices.measures.size() != 1 || choices.groupings.empty() == choices.top.has_value()) {
    return false;
  }
  const Measure& measure = choices.measures.front();
  const VColumn* ordering = table.Column(measure.column);
  if (ordering == nullptr || ordering->kind != "date" ||
      (measure.agg != "min" && measure.agg != "max")) {
    return false;
  }
  // A ranking shows one value, the one at the edge; a bare figure is the edge date itself.
  return choices.top ? choices.top->n == 1 && choices.groupings.size() == 1
                     : choices.output == "number";
}

}  // namespace

void TakeSeasonOfEdgeRow(Road& road, const VTable* table) {
  static const RE2 kSeason(
      R"(\b((first|last)\s+([a-z]+)\s+)"
      R"(((?:of|in|during)\s+(?:the|this)\s+season|this\s+season))\s*[?.!]*\s*$)");
  re2::StringPiece whole, edge, noun, season;
  if (table == nullptr ||
      !RE2::PartialMatch(road.lowered, kSeason, &whole, &edge, &noun, &season)) {
    return;
  }
  const size_t edge_at = road.OffsetOf(edge);
  const size_t noun_at = road.OffsetOf(noun);
  const size_t season_at = road.OffsetOf(season);
  // A first row may be the first of the earliest of several seasons.
  if (edge == "first" && !DatesSeenInOneSeason(*table)) return;
  // The edge word and its noun were read as the edge row; the season words are still free.
  if (road.Free(edge_at, edge_at + edge.size()) || road.Free(noun_at, noun_at + noun.size()) ||
      !road.Free(season_at, season_at + season.size()) || TellsSeasonsApart(*table) ||
      !EdgeRowRead(road, *table)) {
    return;
  }
  road.Take(season_at, season_at + season.size());
  road.out.hints.push_back(
      StrCat("“", std::string(season.data(), season.size()), "” is the span the table covers"));
}

}  // namespace ks::answer::internal
