// "which month had the biggest drop in nonfarm jobs?" over a table keeping each row's change of a
// figure beside the figure (nonfarm and nonfarm_change): the periods are ranked by that change,
// the steepest fall first, and only a period whose change is below 0 is a drop at all ("the
// biggest rise" keeps those above 0). Only where each period is one row of the table.
//
// Only where the reading ranks one period of the table's date by a figure that exactly one
// change column belongs to, said right after the change word.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {

void ReadBiggestChangeOfFigure(Road& road, const VTable* table) {
  static const RE2 kBiggest(
      R"(\b((?:biggest|largest|greatest|steepest|sharpest|highest)\s+)"
      R"((drop|fall|decline|decrease|rise|increase|gain|jump)\s+(?:in|of))\s+(?:the\s+)?)"
      R"(([a-z][a-z ]*?)\s*(?:[?.!,]|$))");
  Choices& choices = road.out.choices;
  if (table == nullptr || choices.measures.size() != 1 || choices.groupings.size() != 1 ||
      !choices.top || choices.top->n != 1 || choices.top->place != 0 || choices.top->asc ||
      choices.having || !choices.share_of.empty() || choices.compare) {
    return;
  }
  const Measure& measure = choices.measures.front();
  const VColumn* figure = table->Column(measure.column);
  const VColumn* grouped = table->Column(choices.groupings.front().column);
  if (figure == nullptr || grouped == nullptr || grouped->kind != "date" || measure.agg != "sum" ||
      !measure.pair.empty() || !measure.plus.empty() || !measure.less.empty()) {
    return;
  }
  re2::StringPiece words, change_word, subject;
  if (!RE2::PartialMatch(road.lowered, kBiggest, &words, &change_word, &subject)) return;
  // The one change column of the figure ranked, named "<figure> change".
  const std::string change_name = StrCat(Words(figure->name), " change");
  const VColumn* change = OnlyColumnWhere(*table, [&](const VColumn& column) {
    return !column.hidden && column.kind == "number" && Words(column.name) == change_name;
  });
  const std::string said_subject(subject.data(), subject.size());
  if (change == nullptr ||
      StrCat(" ", said_subject, " ").find(StrCat(" ", Words(figure->name), " ")) ==
          std::string::npos ||
      std::ranges::any_of(choices.filters,
                          [&](const Filter& filter) { return filter.column == change->name; })) {
    return;
  }
  const std::string_view said(change_word.data(), change_word.size());
  const bool down = said == "drop" || said == "fall" || said == "decline" || said == "decrease";
  road.TakeIfFree(words);
  // The figure's name is read as the head of its change's name.
  road.figure_heads.push_back(figure);
  const Measure ranked{.column = change->name, .agg = "sum", .from = "user"};
  choices.measures = {ranked};
  choices.top->asc = down;
  road.out.rank_asc = down;
  road.out.wants_change = false;
  // A period is a drop when its own change is below 0. Kept as a condition on the rows, that
  // holds only where each period is one row: a year of months would add up its falling months
  // alone, so the answer stands only once no period holds two rows.
  choices.filters.push_back(
      Filter{.column = change->name, .op = down ? "<" : ">", .values = {0}, .from = "user"});
  road.out.one_row_per = choices.groupings.front();
  road.out.hints.push_back(StrCat("“", said, "” ranks by ", change->name, ", keeping the ",
                                  down ? "falls below" : "rises above", " 0"));
}

}  // namespace ks::answer::internal
