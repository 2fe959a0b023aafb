// "busiest origin", "which station is the quietest", "the 3 busiest routes", "the busiest
// month": over a table whose rows are the comings and goings themselves (a row a flight, a trip,
// a call), a place or a period is busy for the rows it has, so the one grouping is ranked by its
// count of rows, the busiest first.
//
// A table that keeps how much traffic each row stands for (a count column, a figure of
// passengers or visitors) may mean that figure instead, and is left to decline.
#include <re2/re2.h>

#include <string>
#include <string_view>

#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True when a number column may say how much traffic a row stands for.
bool KeepsTrafficFigure(const VTable& table) {
  static const RE2 kTraffic(
      R"(\b(?:passengers?|visitors?|traffic|movements?|trips|flights|calls|customers|riders?|)"
      R"(boardings?|arrivals|departures|volume|ridership|footfall)\b)");
  if (CountColumn(table) != nullptr) return true;
  for (const VColumn& column : table.Columns()) {
    if (column.kind == "number" && !column.hidden &&
        RE2::PartialMatch(Words(column.name), kTraffic)) {
      return true;
    }
  }
  return false;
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
  if (!road.Free(start, start + word.size()) || (!grouped_cells && !grouped_periods) ||
      KeepsTrafficFigure(*table)) {
    return;
  }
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
  choices.measures = {Measure{.column = "*", .agg = "count", .from = "user"}};
  choices.output = "ranking";
  choices.output_from = "user";
  choices.top = Top{.n = n == 0 ? 1 : n, .asc = quiet, .from = "user"};
  out.wants_rank = true;
  out.rank_asc = quiet;
  out.hints.push_back(StrCat("“", road.question.substr(start, word.size()), "” ranks ",
                             column->name, " by its number of rows"));
}

}  // namespace ks::answer::internal
