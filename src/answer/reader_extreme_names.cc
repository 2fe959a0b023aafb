// "The highest temperature" over temp_max and temp_min: the word names both columns, and the
// rank word picks the one that holds the largest (or the smallest) of it. "The highest price"
// over a table of open, high, low and close prices is the largest high.
#include <re2/re2.h>

#include <string>
#include <string_view>

#include "answer/reader_road.h"
#include "answer/short_names.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The one number column whose name holds the extreme of `thing`; null when none or several.
const VColumn* ColumnAtExtreme(const VTable& table, std::string_view thing, bool high) {
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    if (column.kind != "number" || column.hidden || column.role == "id") return false;
    if (ThingAtExtreme(Words(column.name), high) != thing) return false;
    return true;
  });
}

// On a table of daily prices kept as open, high, low and close (and no column named for the
// price itself), the highest price is the largest high and the lowest the smallest low.
const VColumn* PriceAtExtreme(const VTable& table, std::string_view thing, bool high) {
  if (thing != "price" && thing != "prices") return nullptr;
  static const RE2 kPrice(R"(\bprices?\b)");
  const VColumn* found = nullptr;
  int bands = 0;
  for (const VColumn& column : table.Columns()) {
    const std::string words = Words(column.name);
    if (RE2::PartialMatch(words, kPrice)) return nullptr;
    if (column.kind != "number" || column.hidden) continue;
    if (words == "open" || words == "close") ++bands;
    if (words == (high ? "high" : "low")) {
      if (found != nullptr) return nullptr;
      found = &column;
    }
  }
  return bands == 2 ? found : nullptr;
}

}  // namespace

void ReadExtremeOfTwoNames(Road& road, const VTable* table) {
  static const RE2 kRank(R"(\b(highest|maximum|largest|lowest|minimum|smallest)\s+([a-z]{3,})\b)");
  // The verb of trading said after the price ("the highest price it traded at").
  static const RE2 kTraded(R"(^\s+((?:it\s+|they\s+)?(?:traded|reached|hit)(?:\s+at)?)\s*\??$)");
  Choices& choices = road.out.choices;
  if (table == nullptr || !choices.measures.empty() || !choices.groupings.empty() || choices.top ||
      road.out.wants_share || road.out.wants_change) {
    return;
  }
  re2::StringPiece rank;
  re2::StringPiece word;
  if (!RE2::PartialMatch(road.lowered, kRank, &rank, &word)) return;
  const size_t start = road.OffsetOf(rank);
  const size_t end = road.OffsetOf(word) + word.size();
  if (!road.Free(start, end)) return;
  const bool high = rank == "highest" || rank == "maximum" || rank == "largest";
  // The question may say the thing short too ("the lowest temp").
  std::vector<std::string> spelled = SpelledOutNames(std::string(word.data(), word.size()));
  const std::string thing = spelled.empty() ? std::string(word.data(), word.size()) : spelled[0];
  const VColumn* column = ColumnAtExtreme(*table, thing, high);
  const bool price_band = column == nullptr;
  if (price_band) column = PriceAtExtreme(*table, thing, high);
  if (column == nullptr) return;
  road.Take(start, end);
  choices.measures = {Measure{.column = column->name, .agg = high ? "max" : "min", .from = "user"}};
  road.measure_at.emplace_back(column->name, road.OffsetOf(word));
  road.figures.push_back({.start = road.OffsetOf(word), .end = end, .column = column->name});
  if (price_band) TakeAfterMeasuredFigures(road, kTraded);
  road.out.hints.push_back(StrCat("“", road.question.substr(start, end - start), "” is the ",
                                  high ? "largest " : "smallest ", column->name));
}

}  // namespace ks::answer::internal
