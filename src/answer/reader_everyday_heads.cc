// Words said beside a column's name that add nothing to it in everyday speech: the "trading" of
// the days in a table of daily prices (each row is a day of trading) and the "group" of a
// column the rows are grouped by ("which age group"). Things asked by their noun are not ranked
// by a code of theirs where the table names them too.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/everyday_column_names.h"
#include "answer/reader_road.h"
#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// "trading days", "trading sessions": the rows of a table of daily prices, counted by day.
void TakeTradingBeforeDays(Road& road, const VTable& table) {
  static const RE2 kTrading(R"(\b(trading)\s+(?:days?|sessions?)\b)");
  re2::StringPiece word;
  if (!RE2::PartialMatch(road.lowered, kTrading, &word)) return;
  const size_t start = road.OffsetOf(word);
  if (!road.Free(start, start + word.size()) || !IsPriceTable(table) ||
      table.DateColumns().empty()) {
    return;
  }
  road.Take(start, start + word.size());
}

// "age group", "income bracket" right after an accepted column's name: the column's cells are
// the groups.
void TakeGroupAfterColumns(Road& road, const VTable& table, const std::vector<Hit>& accepted) {
  static const RE2 kGroup(R"(^\s+(groups?|brackets?)\b)");
  for (const Hit& hit : accepted) {
    if (hit.term->col == nullptr || hit.term->table != &table ||
        (hit.term->kind != "column" && hit.term->kind != "measure")) {
      continue;
    }
    const std::string_view rest = std::string_view(road.lowered).substr(hit.b);
    re2::StringPiece group;
    if (!RE2::PartialMatch(re2::StringPiece(rest.data(), rest.size()), kGroup, &group)) continue;
    const size_t start = road.OffsetOf(group);
    const std::string said(group.data(), group.size());
    if (!road.Free(start, start + said.size()) || AnyColumnHoldsWord(table, said) ||
        AnyColumnHoldsWord(table, Singular(said))) {
      continue;
    }
    road.Take(start, start + said.size());
  }
}

// The last word of a code's name ("code" of "gap species code"); empty for another column.
std::string_view CodeWord(std::string_view words) {
  for (std::string_view ending : {" code", " id", " key", " no"}) {
    if (words.ends_with(ending)) return ending.substr(1);
  }
  return {};
}

// "which species has the highest share" over gap_species_code beside common_name: the code
// stands for the things only where the question says it.
void DoubtRankingByCode(Road& road, const VTable& table) {
  if (!road.out.wants_rank && road.out.choices.output != "ranking") return;
  const auto by_unsaid_code = [&](const Grouping& grouping) {
    const VColumn* column = table.Column(grouping.column);
    if (column == nullptr || column->kind != "text") return false;
    const std::string_view code = CodeWord(Words(column->name));
    return !code.empty() && WordIndex(road.lowered, code).empty();
  };
  const std::vector<Grouping>& groupings = road.out.choices.groupings;
  if (std::none_of(groupings.begin(), groupings.end(), by_unsaid_code)) return;
  // A name qualified as other columns are ("ship name" beside "ship city") names that other
  // thing, not the one the code stands for.
  const auto qualifies_others = [&](const VColumn& named, std::string_view qualifier) {
    return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& other) {
      return &other != &named && Words(other.name).starts_with(StrCat(qualifier, " "));
    });
  };
  const bool named =
      std::any_of(table.Columns().begin(), table.Columns().end(), [&](const auto& c) {
        const std::string words = Words(c.name);
        if (c.hidden || c.kind != "text") return false;
        if (words == "name") return true;
        if (!words.ends_with(" name")) return false;
        const std::string_view qualifier = std::string_view(words).substr(0, words.size() - 5);
        return !qualifies_others(c, qualifier);
      });
  if (named) road.ranked_by_code = true;
}

}  // namespace

void ReadEverydayHeads(Road& road, const VTable* table, const std::vector<Hit>& accepted) {
  if (table == nullptr) return;
  TakeTradingBeforeDays(road, *table);
  TakeGroupAfterColumns(road, *table, accepted);
  DoubtRankingByCode(road, *table);
}

}  // namespace ks::answer::internal
