// "The contestant from which state had the highest average", "the player of which club scored
// the most goals": the noun before "from which" names the rows, each ranked by its own figure,
// and the question asks for the group of the one that leads. Read as the ranking of the column
// after "which" by the highest (or lowest) figure of its rows, the noun says nothing more. Taken
// only where that is the reading: one grouping read right after "which", a ranking by the
// largest or smallest figure of a row (or by any figure where each group is one row, whose
// total is that row's own), and a noun that names no column.
#include "answer/reader_noun_before_which.h"

#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True when `noun`, or its singular, is a word of a visible column's name.
bool NamesAColumnWord(const VTable& table, std::string_view noun) {
  const std::string singular = Singular(noun);
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    if (column.hidden) return false;
    for (const absl::string_view part : absl::StrSplit(column.words, ' ', absl::SkipEmpty())) {
      const std::string_view word(part.data(), part.size());
      if (word == noun || word == singular || Singular(word) == singular) return true;
    }
    return false;
  });
}

// True when the ranking's figure is one row's own: the largest or smallest of the rows of each
// group, or any figure of groups of one row each.
bool RanksByOneRowsFigure(const Choices& choices, const VTable& table) {
  const bool extreme = std::all_of(
      choices.measures.begin(), choices.measures.end(),
      [](const Measure& measure) { return measure.agg == "max" || measure.agg == "min"; });
  if (extreme) return true;
  const VColumn* grouped = table.Column(choices.groupings.front().column);
  return grouped != nullptr && grouped->kind == "text" && OneRowPerValue(table, *grouped);
}

}  // namespace

void TakeRowNounBeforeWhich(Road& road, const VTable* table) {
  const Choices& choices = road.out.choices;
  if (table == nullptr || choices.groupings.size() != 1 || !choices.top ||
      choices.measures.empty()) {
    return;
  }
  // Group 1: the noun; 2: the first letter after "which".
  static const RE2 kNounBeforeWhich(
      R"(^\s*(?:the|a|an)\s+([a-z]+)\s+(?:from|of|representing)\s+which\s+([a-z]))");
  re2::StringPiece noun, grouped;
  if (!RE2::PartialMatch(road.lowered, kNounBeforeWhich, &noun, &grouped) || !road.Free(noun)) {
    return;
  }
  const auto said = road.out.group_at.find(choices.groupings.front().column);
  if (said == road.out.group_at.end() || said->second != road.OffsetOf(grouped) ||
      NamesAColumnWord(*table, std::string_view(noun.data(), noun.size())) ||
      !RanksByOneRowsFigure(choices, *table)) {
    return;
  }
  road.Take(noun);
  road.out.hints.push_back(StrCat("“", road.question.substr(road.OffsetOf(noun), noun.size()),
                                  "” names the rows whose figure ranks their ",
                                  choices.groupings.front().column));
}

}  // namespace ks::answer::internal
