// "Monthly totals for 2023", "totals by region": "totals" said alone names no figure, only that
// one is added up; over a table with a main money figure that is the one the totals are of. Over
// figures of other kinds (visits beside signups) which one is meant is not said, and a question
// that names a figure, counts rows or asks for a share is left as read.
#include <re2/re2.h>

#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {

void ReadBareTotals(Road& road, const VTable* table) {
  Choices& choices = road.out.choices;
  if (table == nullptr || !choices.measures.empty() || !choices.share_of.empty() ||
      !choices.columns.empty() || road.out.wants_share || road.out.wants_list ||
      road.measure_word_unread) {
    return;
  }
  static const RE2 kTotals(R"(\b(totals)\b)");
  static const RE2 kCount(R"(\b(?:how\s+many|number\s+of|count)\b)");
  re2::StringPiece word;
  if (!RE2::PartialMatch(road.lowered, kTotals, &word) || RE2::PartialMatch(road.lowered, kCount)) {
    return;
  }
  // Said twice, or beside another figure's words, the totals may be of something else.
  std::string rest = road.lowered;
  if (RE2::GlobalReplace(&rest, kTotals, "") != 1) return;
  const VColumn* figure = MainMoney(*table);
  if (figure == nullptr) return;
  road.TakeIfFree(word);
  choices.measures = {Measure{.column = figure->name, .agg = "sum", .from = "user"}};
  road.measure_at.emplace_back(figure->name, road.OffsetOf(word));
  road.out.hints.push_back(StrCat("“", road.question.substr(road.OffsetOf(word), word.size()),
                                  "” are the totals of ", figure->name, ", the main figure of ",
                                  table->ref));
}

}  // namespace ks::answer::internal
