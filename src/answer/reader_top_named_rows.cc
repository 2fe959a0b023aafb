// "Top 3 mountains by height", "the bottom 5 provinces by income": the noun after the count says
// what the rows are, and the figure after "by" ranks them. Where the noun names the rows (the
// table's own noun, or one it says nowhere beside the column naming each row), the rows are
// ranked by that column, as "which 3 mountains have the highest height" is. A figure said after
// "by" that was taken for a breakdown ("by hp" with nothing else to rank) is what ranks them.
#include <re2/re2.h>

#include <algorithm>
#include <string>

#include "answer/reader_road.h"
#include "answer/total_rows.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True when the one figure read was said at or after `at`.
bool FigureSaidFrom(const Road& road, size_t at) {
  const std::string& column = road.out.choices.measures.front().column;
  return std::any_of(road.figures.begin(), road.figures.end(), [&](const Road::Figure& figure) {
    return figure.column == column && figure.start >= at;
  });
}

// The number column read as the only breakdown, said at or after `at` with no figure read: the
// figure the rows are ranked by. Null otherwise.
const VColumn* BreakdownByFigureFrom(const Road& road, const VTable& table, size_t at) {
  const Choices& choices = road.out.choices;
  if (!choices.measures.empty() || choices.groupings.size() != 1) return nullptr;
  const std::string& name = choices.groupings.front().column;
  const VColumn* column = table.Column(name);
  const auto said = road.out.group_at.find(name);
  if (column == nullptr || column->kind != "number" || column->role == "id" ||
      said == road.out.group_at.end() || said->second < at) {
    return nullptr;
  }
  return column;
}

}  // namespace

void ReadTopRowsOfTheirNoun(Road& road, const VTable* table, const std::vector<Hit>& nouns) {
  Parsed& out = road.out;
  Choices& choices = out.choices;
  // A total row would top every ranking of the rows: read only where it is surely left out.
  if (table == nullptr || !choices.top || choices.compare || out.wants_share || out.wants_change ||
      !out.shortcut.empty() || choices.measures.size() > 1 || !TotalRowsSurelyLeftOut(*table)) {
    return;
  }
  static const RE2 kTopNoun(
      R"(\b(?:top|bottom)\s+(?:\d+|two|three|four|five|six|seven|eight|nine|ten|twenty)\s+)"
      R"(([a-z]{3,})\s+(?:by|on|in\s+terms\s+of|ranked\s+by|based\s+on|according\s+to)\s+()\w)");
  re2::StringPiece noun, after;
  if (!RE2::PartialMatch(road.lowered, kTopNoun, &noun, &after)) return;
  const size_t by_at = road.OffsetOf(after);
  const VColumn* breakdown = BreakdownByFigureFrom(road, *table, by_at);
  const bool figure_read = choices.groupings.empty() && choices.measures.size() == 1 &&
                           choices.measures.front().column != "*" && FigureSaidFrom(road, by_at);
  if (breakdown == nullptr && !figure_read) return;
  const size_t start = road.OffsetOf(noun);
  const VColumn* label = RowsNamedByNoun(road, *table, nouns, start, start + noun.size());
  if (label == nullptr || label == breakdown) return;
  if (breakdown != nullptr) {
    choices.measures = {Measure{.column = breakdown->name, .agg = "sum", .from = "user"}};
    out.group_at.erase(breakdown->name);
    choices.groupings.clear();
    out.hints.push_back(StrCat("“", breakdown->name, "” is the figure the rows are ranked by"));
  }
  GroupRowsBy(road, *label);
  out.group_at.try_emplace(label->name, start);
  out.hints.push_back(StrCat("the rows are ranked by ", label->name));
}

}  // namespace ks::answer::internal
