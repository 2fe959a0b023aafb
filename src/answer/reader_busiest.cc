// "busiest origin", "which station is the quietest", "the 3 busiest routes", "the busiest
// month": over a table whose rows are the comings and goings themselves (a row a flight, a trip,
// a call), a place or a period is busy for the rows it has, so the one grouping is ranked by its
// count of rows, the busiest first.
//
// A table that keeps how much traffic each row stands for (a count column, a figure of
// passengers or visitors) may mean that figure instead, and is left to decline; but over tallies
// of journeys (an origin, a destination and one figure of flights or trips) that one figure is
// what makes a place busy, and is added up.
#include <re2/re2.h>

#include <optional>
#include <string>
#include <string_view>

#include "answer/column_pairs.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// Words naming a figure of how much traffic a row stands for.
const RE2& TrafficWords() {
  static const RE2 kTraffic(
      R"(\b(?:passengers?|visitors?|traffic|movements?|trips|flights|calls|customers|riders?|)"
      R"(boardings?|arrivals|departures|volume|ridership|footfall)\b)");
  return kTraffic;
}

// True when a number column may say how much traffic a row stands for.
bool KeepsTrafficFigure(const VTable& table) {
  const RE2& kTraffic = TrafficWords();
  if (CountColumn(table) != nullptr) return true;
  for (const VColumn& column : table.Columns()) {
    if (column.kind == "number" && !column.hidden &&
        RE2::PartialMatch(Words(column.name), kTraffic)) {
      return true;
    }
  }
  return false;
}

// The one figure of traffic ("flights", a count) of a table of journeys whose side `grouped` is
// ("busiest destination from SFO" over origin, destination, flights): a place is busy for the
// traffic its rows stand for. Null when the column is no side of a journey's pair or the table
// keeps another number column, which "busiest" could mean as well.
const VColumn* TrafficFigureOfJourneys(const VTable& table, const VColumn& grouped) {
  const std::optional<ColumnPair> pair = PairOf(table, grouped);
  if (!pair || !pair->journey) return nullptr;
  const VColumn* figure = nullptr;
  for (const VColumn& column : table.Columns()) {
    if (column.hidden || column.kind != "number") continue;
    if (figure != nullptr) return nullptr;
    figure = &column;
  }
  if (figure == nullptr) return nullptr;
  return figure == CountColumn(table) || RE2::PartialMatch(Words(figure->name), TrafficWords())
             ? figure
             : nullptr;
}

}  // namespace

void ReadBusiestAsMostRows(Road& road, const VTable* table) {
  static const RE2 kBusy(R"(\b(busiest|quietest)\b)");
  Parsed& out = road.out;
  Choices& choices = out.choices;
  re2::StringPiece word;
  if (table == nullptr || !choices.measures.empty() || choices.groupings.size() != 1 ||
      choices.having || choices.row_place || out.wants_share || out.wants_change ||
      !RE2::PartialMatch(road.lowered, kBusy, &word)) {
    return;
  }
  const size_t start = road.OffsetOf(word);
  const Grouping& grouping = choices.groupings.front();
  const VColumn* column = table->Column(grouping.column);
  // "the busiest month" groups a date by the grain its words name; a text column is grouped by
  // its cells. Dates of one row each may be rows of one day each, whose number says nothing of
  // how busy a month was: the rows must share their dates.
  const bool grouped_cells = column != nullptr && column->kind == "text" && grouping.grain.empty();
  const bool grouped_periods = column != nullptr && column->kind == "date" &&
                               !grouping.grain.empty() && column->distinct > 0 &&
                               column->distinct < table->rows;
  if (!road.Free(start, start + word.size()) || (!grouped_cells && !grouped_periods)) return;
  // Over tallies of journeys a place is busy for the traffic its rows stand for.
  const VColumn* figure = grouped_cells ? TrafficFigureOfJourneys(*table, *column) : nullptr;
  if (figure == nullptr && KeepsTrafficFigure(*table)) return;
  // "the busiest origins" asks for some of them, not how many: only a count said, or one thing
  // named in the singular, says where the ranking stops.
  const int n = choices.top ? choices.top->n : TakeCountBeforeSuperlative(road, start);
  const auto grouped = out.group_at.find(column->name);
  if (n == 0 && grouped != out.group_at.end()) {
    static const RE2 kWord(R"(^([a-z]+))");
    const std::string_view rest = std::string_view(road.lowered).substr(grouped->second);
    re2::StringPiece said;
    if (!RE2::PartialMatch(re2::StringPiece(rest.data(), rest.size()), kWord, &said)) return;
    const std::string_view noun(said.data(), said.size());
    if (Singular(noun) != noun) return;
  }
  const bool quiet = word == "quietest";
  road.Take(start, start + word.size());
  // "the busiest route from SFO - which destination": over journeys a route is what a row is.
  if (figure != nullptr) {
    static const RE2 kRoute(R"(^\s+(routes?)\b)");
    re2::StringPiece route;
    const size_t after = start + word.size();
    if (RE2::PartialMatch(
            re2::StringPiece(road.lowered.data() + after, road.lowered.size() - after), kRoute,
            &route)) {
      road.TakeIfFree(route);
    }
  }
  choices.measures = {figure != nullptr
                          ? Measure{.column = figure->name, .agg = "sum", .from = "user"}
                          : Measure{.column = "*", .agg = "count", .from = "user"}};
  choices.output = "ranking";
  choices.output_from = "user";
  choices.top = Top{.n = n == 0 ? 1 : n, .asc = quiet, .from = "user"};
  out.wants_rank = true;
  out.rank_asc = quiet;
  out.hints.push_back(StrCat("“", road.question.substr(start, word.size()), "” ranks ",
                             column->name, " by ",
                             figure != nullptr ? StrCat("its ", figure->name, " added up")
                                               : std::string("its number of rows")));
}

}  // namespace ks::answer::internal
