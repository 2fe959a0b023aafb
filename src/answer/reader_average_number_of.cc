// "The average number of games played", "the mean number of goals scored": the plural noun
// between "number of" and the figure's name only says what the figure counts, so the average
// word before it applies to that figure. Only over one number column read as the one figure
// (no year, no identifier), with no grouping, where the noun is free, names no other column and
// is no cell of the table. Anything less certain is left as read.
#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <string>
#include <string_view>

#include "answer/check.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True for a word written in the plural ("games", "goals"), not one that merely ends in "ss".
bool PluralNoun(std::string_view word) {
  return word.size() > 3 && word.ends_with('s') && !word.ends_with("ss");
}

// True when `word` is one of the words of the name of a visible column other than `figure`.
bool NamesAnotherColumn(const VTable& table, const VColumn& figure, std::string_view word) {
  for (const VColumn& column : table.Columns()) {
    if (&column == &figure || column.hidden) continue;
    for (const absl::string_view part : absl::StrSplit(column.words, ' ')) {
      if (std::string_view(part.data(), part.size()) == word) return true;
    }
  }
  return false;
}

}  // namespace

void ReadAverageNumberOfThings(Road& road, const VTable* table) {
  // Group 1: the average words; 2: the noun of what the figure counts, right before it.
  static const RE2 kBefore(
      R"((?:^|[^\w])((?:average|avg|mean)\s+number\s+of\s+(?:the\s+)?)([a-z]+)\s+$)");
  if (table == nullptr) return;
  Choices& choices = road.out.choices;
  if (choices.measures.size() != 1 || !choices.groupings.empty() || !road.grain.empty() ||
      road.measure_at.size() != 1) {
    return;
  }
  Measure& measure = choices.measures.front();
  if (measure.agg != "sum" || measure.column == "*" || measure.measure_id != 0 ||
      !measure.per.empty() || !measure.over.empty() ||
      road.measure_at.front().first != measure.column) {
    return;
  }
  const VColumn* column = table->Column(measure.column);
  if (column == nullptr || column->kind != "number" || column->role == "id" ||
      YearNumber(*column)) {
    return;
  }
  const size_t figure_at = road.measure_at.front().second;
  if (figure_at > road.lowered.size()) return;
  re2::StringPiece before(road.lowered.data(), figure_at);
  re2::StringPiece words;
  re2::StringPiece noun;
  if (!RE2::PartialMatch(before, kBefore, &words, &noun)) return;
  const std::string_view noun_word(noun.data(), noun.size());
  const size_t start = road.OffsetOf(words);
  const size_t end = road.OffsetOf(noun) + noun.size();
  if (!road.Free(start, end) || !PluralNoun(noun_word) ||
      NamesAnotherColumn(*table, *column, noun_word) ||
      ColumnsHolding(*table, std::string(noun_word)) != 0) {
    return;
  }
  road.Take(start, end);
  measure.agg = "avg";
  measure.from = "user";
  road.out.hints.push_back(StrCat("“", road.question.substr(start, end - start),
                                  "” asks for the average of ", column->name));
}

}  // namespace ks::answer::internal
