// A thing is popular by a figure that tells it where the table keeps one ("the most popular song"
// over its sales or its plays): which figure is meant is then not sure, and the word is left for
// the reading to decline. With none, only how often each thing stands among the rows is left.
#include "answer/reader_superlative_popular.h"

#include <re2/re2.h>

#include <algorithm>

#include "answer/reader_road.h"
#include "answer/vocab.h"

namespace ks::answer::internal {
namespace {

// True when a number column's name says a figure by which things are popular.
bool TellsPopularity(const VColumn& column) {
  static const RE2 kPopularity(
      R"(\b(?:sales?|sold|units|copies|votes?|viewers?|views|viewership|audiences?|attendance|)"
      R"(attendees|ratings?|rated|score|points|plays|played|streams?|downloads?|gross|grossed|)"
      R"(box\s+office|listeners|readers|circulation|followers|subscribers|fans|likes|)"
      R"(popularity|visitors|visits|passengers|admissions|tickets|chart|peak|position|rank)\b)");
  return column.kind == "number" && !column.hidden &&
         RE2::PartialMatch(Words(column.name), kPopularity);
}

}  // namespace

std::optional<std::pair<size_t, size_t>> PopularAsOften(const Road& road, const VTable& table,
                                                        const VColumn& grouped) {
  static const RE2 kPopular(R"(\b(?:most|least)\s+(popular)\b)");
  re2::StringPiece word;
  if (!RE2::PartialMatch(road.lowered, kPopular, &word)) return std::nullopt;
  const size_t start = road.OffsetOf(word);
  const size_t end = start + word.size();
  // The thing each row is about ("country" of a row per country and year) stands as often as
  // the next; only a trait of the rows told apart by another column ranks by how often it stands.
  const VColumn* label = RowLabelColumn(table);
  if (!road.Free(start, end) || label == nullptr || label == &grouped ||
      EachOnItsOwnRow(table, grouped) || std::ranges::any_of(table.Columns(), TellsPopularity)) {
    return std::nullopt;
  }
  return std::pair{start, end};
}

}  // namespace ks::answer::internal
