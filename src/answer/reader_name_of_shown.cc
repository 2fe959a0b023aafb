// "What is the name of the driver in the last position", "what is the title of the last album
// made as X": once the reading shows one text column of one row (a list of its cells, or a
// ranking cut to its top value), "the name of" or "the title of" said right before the words
// the reading took as that column asks only for its cell, the thing's own name. Left unread where
// the table has a column of that name ("Title" beside "Album"), which the word may mean instead,
// or where another column stands between ("the name of the driver's team").
#include <re2/re2.h>

#include <algorithm>
#include <string>

#include "answer/ascii.h"
#include "answer/reader_road.h"

namespace ks::answer::internal {
namespace {

// The one text column whose cell the reading shows for one row; null when it shows anything else.
const VColumn* OneCellShown(const Road& road, const VTable& table) {
  const Choices& choices = road.out.choices;
  const VColumn* shown = nullptr;
  if (choices.output == "list" && choices.columns.size() == 1 && choices.groupings.empty()) {
    shown = table.Column(choices.columns.front());
  } else if (choices.output == "ranking" && choices.columns.empty() &&
             choices.groupings.size() == 1 && choices.groupings.front().grain.empty() &&
             choices.top && choices.top->n == 1) {
    shown = table.Column(choices.groupings.front().column);
  }
  if (shown == nullptr || shown->kind != "text" || shown->personal || shown->hidden) return nullptr;
  return shown;
}

// True when the words at `at` are where the reading took `column`: its grouping there, or its
// name said there.
bool ColumnSaidAt(const Road& road, const VColumn& column, size_t at) {
  const auto grouped = road.out.group_at.find(column.name);
  if (grouped != road.out.group_at.end() && grouped->second == at) return true;
  for (const std::string& name : {column.chat, column.words}) {
    if (!name.empty() && SaidAt(road, at, name) && !road.Free(at, at + name.size())) return true;
  }
  return false;
}

}  // namespace

void TakeNameOfShownCell(Road& road, const VTable* table) {
  if (table == nullptr) return;
  const VColumn* shown = OneCellShown(road, *table);
  if (shown == nullptr) return;
  // The edge word of the one row shown may stand between: "the title of the last album".
  static const RE2 kNameOf(
      R"(\b((name|title)\s+of\s+(?:(?:the|his|her|its|their|this)\s+)?(?:(?:very\s+)?(?:first|last|earliest|latest|newest|)"
      R"(oldest|most\s+recent)\s+)?))");
  re2::StringPiece rest(road.lowered), words, noun;
  while (RE2::FindAndConsume(&rest, kNameOf, &words, &noun)) {
    const size_t noun_at = road.OffsetOf(noun);
    const size_t after = road.OffsetOf(words) + words.size();
    if (!road.Free(noun_at, noun_at + noun.size()) || !ColumnSaidAt(road, *shown, after)) {
      continue;
    }
    const std::string said(noun.data(), noun.size());
    const auto of_that_name = [&](const VColumn& column) {
      return !column.hidden && Words(column.name) == said;
    };
    if (std::any_of(table->Columns().begin(), table->Columns().end(), of_that_name)) return;
    road.Take(noun_at, noun_at + noun.size());
    return;
  }
}

}  // namespace ks::answer::internal
