// "the highest trailing dividend yield" over dividend_yield_trailing_12_months: a word of the
// figure's own column name, said just before the words that named it, belongs to that name in
// the order people speak, so the figure is read as starting there.
#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/reader_road.h"
#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True when `word` is one of the words of `name` and not one of the words `said` already holds.
bool OtherWordOfName(std::string_view word, const std::string& name, std::string_view said) {
  const std::string padded_said = StrCat(" ", said, " ");
  for (const absl::string_view part : absl::StrSplit(name, ' ', absl::SkipEmpty())) {
    if (std::string_view(part.data(), part.size()) == word)
      return padded_said.find(StrCat(" ", word, " ")) == std::string::npos;
  }
  return false;
}

// The start of the free word right before `at` when it is a word of `column`'s name the figure's
// own words did not say; npos otherwise.
size_t NameWordBefore(const Road& road, const VColumn& column, const Road::Figure& figure) {
  static const RE2 kWordBefore(R"(\b([a-z]{3,})\s+$)");
  const re2::StringPiece before(road.lowered.data(), figure.start);
  re2::StringPiece word;
  if (!RE2::PartialMatch(before, kWordBefore, &word)) return std::string::npos;
  const size_t start = road.OffsetOf(word);
  const std::string_view said =
      std::string_view(road.lowered).substr(figure.start, figure.end - figure.start);
  const std::string_view text(word.data(), word.size());
  // A word that says how figures are put together ("total", "average") is never part of the name
  // here: "the largest total assets" may ask for a total.
  static const RE2 kAggregateWord(
      R"(^(?:total|sum|average|avg|mean|median|count|number|max|maximum|min|minimum|overall)$)");
  if (IsStopWord(text) || RE2::FullMatch(re2::StringPiece(word), kAggregateWord) ||
      !road.Free(start, start + word.size()) || !OtherWordOfName(text, Words(column.name), said)) {
    return std::string::npos;
  }
  return start;
}

}  // namespace

void JoinNameWordBeforeFigure(Road& road, const VTable* table) {
  if (table == nullptr) return;
  for (Road::Figure& figure : road.figures) {
    const VColumn* column = table->Column(figure.column);
    if (column == nullptr || column->kind != "number") continue;
    const size_t start = NameWordBefore(road, *column, figure);
    if (start == std::string::npos) continue;
    road.Take(start, figure.start);
    for (auto& [measured, at] : road.measure_at) {
      if (measured == figure.column && at == figure.start) at = start;
    }
    road.out.hints.push_back(StrCat("“", road.question.substr(start, figure.start - start),
                                    "” is a word of the name of ", column->name));
    figure.start = start;
  }
}

}  // namespace ks::answer::internal
