// The margin of a table of takings: "profit margin by category", "which region has the best
// margin". A margin is the profit as a share of the sales it was made on, so it is the total
// profit over the total sales, never the average of each row's margin.
#include <re2/re2.h>

#include <string>
#include <vector>

#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The one visible figure of money taken in (sales, revenue, turnover); null when none or
// several are.
const VColumn* TakingsFigure(const VTable& table) {
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    if (column.kind != "number" || column.hidden || column.role == "id" || !MoneyCameIn(column)) {
      return false;
    }
    return true;
  });
}

}  // namespace

void ReadProfitMargin(Road& road, const VTable* table) {
  static const RE2 kMargin(R"(\b((?:profit\s+)?margins?)\b)");
  Choices& choices = road.out.choices;
  re2::StringPiece said;
  if (table == nullptr || !RE2::PartialMatch(road.lowered, kMargin, &said)) return;
  const size_t at = road.OffsetOf(said);
  // "profit" may already be read as the profit's own figure; the word "margin" says which way.
  const size_t margin_at = road.lowered.find("margin", at);
  if (!road.Free(margin_at, at + said.size())) return;
  static const RE2 kProfit(R"(.*\b(?:profits?|net\s+income)\b.*)");
  const VColumn* profit = OnlyFigureNamed(*table, kProfit);
  const VColumn* takings = TakingsFigure(*table);
  if (profit == nullptr || takings == nullptr) return;
  const bool profit_read = choices.measures.size() == 1 &&
                           choices.measures.front().column == profit->name &&
                           choices.measures.front().agg == "sum";
  if (!choices.measures.empty() && !profit_read) return;
  road.Take(at, at + said.size());
  choices.measures = {Measure{.name = "Profit margin",
                              .column = profit->name,
                              .agg = "sum",
                              .over = takings->name,
                              .format = "number",
                              .from = "user"}};
  road.out.hints.push_back(StrCat("“", road.question.substr(at, said.size()), "” is ", profit->name,
                                  " over ", takings->name));
}

}  // namespace ks::answer::internal
