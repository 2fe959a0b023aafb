// A figure headed by a word that otherwise asks for an aggregation: a batting table's "Average",
// a medal table's "Total", a "Mean" of readings. "Who had the lowest average", "which nation has
// the highest total" and "what was Peru's total" ask for that column, as "the most runs" asks
// for Runs: the word names the figure when nothing else of the question does. A question that
// counts ("how many", "number of") or names a figure of its own keeps the word as an
// aggregation.
#include <re2/re2.h>

#include <string>
#include <string_view>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The one shown number column headed by `word` alone (or its plural); null when none or several.
const VColumn* FigureHeadedBy(const VTable& table, std::string_view word) {
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    if (column.kind != "number" || column.hidden || column.role == "id") return false;
    const std::string words = Words(column.name);
    if (words != word && words != StrCat(word, "s")) return false;
    return true;
  });
}

}  // namespace

void ReadAggregateNamedFigure(Road& road, const VTable* table) {
  static const RE2 kWord(R"(\b(total|average|avg|mean)\b)");
  static const RE2 kCounts(R"(\b(?:how\s+many|number\s+of|count|counts|counted)\b)");
  Choices& choices = road.out.choices;
  // Any other figure named, as a measure or as a column shown ("the total silver of Laos"), is
  // what the word aggregates.
  if (table == nullptr || !choices.measures.empty() || !road.figures.empty() ||
      RE2::PartialMatch(road.lowered, kCounts)) {
    return;
  }
  re2::StringPiece rest(road.lowered);
  re2::StringPiece word;
  const VColumn* figure = nullptr;
  size_t start = 0;
  size_t word_size = 0;
  while (RE2::FindAndConsume(&rest, kWord, &word)) {
    const size_t at = road.OffsetOf(word);
    if (!road.Free(at, at + word.size())) continue;
    const VColumn* headed = FigureHeadedBy(*table, std::string_view(word.data(), word.size()));
    if (headed == nullptr) continue;
    // Said twice or of two columns, the word may be an aggregation as well: left as it was.
    if (figure != nullptr) return;
    figure = headed;
    start = at;
    word_size = word.size();
  }
  if (figure == nullptr) return;
  const size_t end = start + word_size;
  road.Take(start, end);
  choices.measures = {Measure{.column = figure->name, .agg = "sum", .from = "user"}};
  road.measure_at.emplace_back(figure->name, start);
  road.figures.push_back({.start = start, .end = end, .column = figure->name});
  road.out.hints.push_back(
      StrCat("“", road.question.substr(start, end - start), "” is the column ", figure->name));
}

}  // namespace ks::answer::internal
