// A count word said bare asks which option has more rows: nothing after it names a figure, so
// the only figure the two share is how many rows each picks ("who manufactured more, A or B").
// Any other word after it ("more goals") names a figure and is left to the readings of figures.
#include "answer/reader_either_counts.h"

#include <re2/re2.h>

#include "answer/reader_standings.h"

namespace ks::answer::internal {
namespace {

// Group 1: the count word; group 2: the word of how often after it, when said.
const RE2& BareCount() {
  static const RE2 kBare(
      R"(\b(more|most|fewer|fewest|less|least)(?:\s+(often|times|frequently))?\s*(?:[,:?]|$))");
  return kBare;
}

}  // namespace

std::optional<std::pair<size_t, size_t>> BareCountWord(const Road& road) {
  static const RE2 kCountWord(R"(\b(more|most|fewer|fewest|less|least)\b)");
  re2::StringPiece rest(road.lowered), word;
  size_t count_words = 0;
  while (RE2::FindAndConsume(&rest, kCountWord, &word)) ++count_words;
  // "More or less", "the most ... the fewest": no one way.
  if (count_words != 1) return std::nullopt;
  re2::StringPiece said, often;
  if (!RE2::PartialMatch(road.lowered, BareCount(), &said, &often)) return std::nullopt;
  const size_t start = road.OffsetOf(said);
  if (!road.Free(start, start + said.size())) return std::nullopt;
  if (often.data() != nullptr) {
    const size_t at = road.OffsetOf(often);
    if (!road.Free(at, at + often.size())) return std::nullopt;
  }
  return std::pair{start, start + said.size()};
}

bool OneRowPerOption(const VTable& table, const VColumn& column) {
  return EachOnItsOwnRow(table, column) || (table.rows > 0 && column.distinct == table.rows);
}

void TakeOftenOfCount(Road& road) {
  re2::StringPiece said, often;
  if (!RE2::PartialMatch(road.lowered, BareCount(), &said, &often) || often.data() == nullptr) {
    return;
  }
  road.TakeIfFree(often);
}

}  // namespace ks::answer::internal
