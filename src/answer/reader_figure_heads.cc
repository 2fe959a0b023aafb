// A figure named with a noun around its column: "deaths from disease" is the disease column, a
// count kept per cause, and "the gas price" is the gas column with a word saying what kind of
// figure it is. The noun is part of the figure's name, so a rank word before it still reads
// ("the highest number of deaths from wounds").
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "answer/reader_road.h"
#include "answer/words.h"

namespace ks::answer::internal {
namespace {

// The term that named `column` at `at`, as a figure; null when none did.
const Road::Figure* FigureAt(const Road& road, const std::string& column, size_t at) {
  const auto found = std::find_if(road.figures.begin(), road.figures.end(), [&](const auto& f) {
    return f.start == at && f.column == column;
  });
  return found == road.figures.end() ? nullptr : &*found;
}

// Takes the free plural noun and its "from" just before `at` ("deaths from "); returns where the
// noun begins, or `at` when none stands there.
size_t TakeNounFrom(Road& road, size_t at) {
  static const RE2 kNounFrom(R"(\b([a-z]{3,}s)\s+(?:from|due\s+to|caused\s+by)\s+$)");
  re2::StringPiece noun;
  if (!RE2::PartialMatch(re2::StringPiece(road.lowered.data(), at), kNounFrom, &noun)) return at;
  const size_t start = road.OffsetOf(noun);
  if (IsStopWord(std::string_view(noun.data(), noun.size())) || !road.Free(start, at)) return at;
  road.Take(start, at);
  return start;
}

// Takes a generic head word right after a figure's name ("gas price", "nonfarm level").
void TakeHeadWord(Road& road, size_t end) {
  static const RE2 kHead(
      R"(^\s+(price|prices|rate|rates|level|levels|amount|figure|figures|value|values)\b)");
  const std::string_view rest = std::string_view(road.lowered).substr(end);
  re2::StringPiece head;
  if (!RE2::PartialMatch(re2::StringPiece(rest.data(), rest.size()), kHead, &head)) return;
  const size_t start = road.OffsetOf(head);
  if (road.Free(start, start + head.size())) road.Take(start, start + head.size());
}

}  // namespace

void ReadFigureHeads(Road& road, const VTable* table) {
  if (table == nullptr) return;
  for (auto& [column_name, at] : road.measure_at) {
    const VColumn* column = table->Column(column_name);
    const Road::Figure* figure = FigureAt(road, column_name, at);
    const bool measured =
        std::any_of(road.out.choices.measures.begin(), road.out.choices.measures.end(),
                    [&](const Measure& m) { return m.column == column_name; });
    if (column == nullptr || column->kind != "number" || figure == nullptr || !measured) continue;
    const size_t end = figure->end;
    at = TakeNounFrom(road, at);
    TakeHeadWord(road, end);
  }
}

}  // namespace ks::answer::internal
