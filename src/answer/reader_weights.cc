// A table whose rows each stand for many things holds how many in a column named for it ("count",
// "n": one row per route with the number of flights flown on it; a "frequency" may be a radio's).
// Counting its rows counts the routes, not the flights: "how many flights from SFO" and "total
// flights" add up that column instead.
#include <re2/re2.h>

#include <optional>
#include <string>
#include <utility>

#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The table's one figure named only as a count of what each row stands for; null when none or
// several.
const VColumn* CountFigure(const VTable& table) {
  static const RE2 kName(R"(count|counts|cnt|n)");
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    // Only the table's figure: a count beside another figure may count something else.
    const bool figure = column.is_main || column.role == "measure";
    if (column.kind != "number" || column.hidden || !figure ||
        !RE2::FullMatch(Words(column.name), kName)) {
      return false;
    }
    return true;
  });
}

// True when the counted noun names the rows themselves ("how many rows", "number of records",
// "how many times"), or the spans of time they stand at ("in how many hours was the count above
// 5"): periods are no things a row stands for.
bool CountsRowsByName(const Road& road) {
  static const RE2 kRows(
      R"(\b(?:how\s+many|number\s+of|count\s+of)\s+(?:the\s+)?(?:rows|records|entries|lines|times|minutes|hours|days|weeks|months|quarters|years|periods)\b)");
  return RE2::PartialMatch(road.lowered, kRows);
}

// The free plural noun right after "total" ("total flights from ABE"), with the word "total";
// nullopt when none stands there.
std::optional<std::pair<size_t, size_t>> TotalOfNoun(const Road& road) {
  static const RE2 kTotal(R"(\b(total\s+(?:number\s+of\s+)?([a-z]+s))\b)");
  re2::StringPiece words, noun;
  if (!RE2::PartialMatch(road.lowered, kTotal, &words, &noun)) return std::nullopt;
  const size_t start = road.OffsetOf(words);
  const std::string_view word(noun.data(), noun.size());
  if (word.ends_with("ss") || IsStopWord(word) || !road.Free(start, start + words.size())) {
    return std::nullopt;
  }
  return std::pair{start, start + words.size()};
}

// Takes the free plural noun right after the count words ("how many flights"): with each row
// standing for many, it names the things the column counts, even where the filters pick a single
// row.
void TakeCountedNoun(Road& road) {
  static const RE2 kNoun(R"(\b(?:how\s+many|number\s+of|count\s+of)\s+(?:the\s+)?([a-z]+s)\b)");
  re2::StringPiece noun;
  if (!RE2::PartialMatch(road.lowered, kNoun, &noun)) return;
  const size_t start = road.OffsetOf(noun);
  const std::string_view word(noun.data(), noun.size());
  if (!word.ends_with("ss") && !IsStopWord(word) && road.Free(start, start + word.size())) {
    road.Take(start, start + word.size());
  }
}

}  // namespace

void ReadCountColumn(Road& road, const VTable* table) {
  if (table == nullptr) return;
  const VColumn* count = CountFigure(*table);
  if (count == nullptr || CountsRowsByName(road)) return;
  std::vector<Measure>& measures = road.out.choices.measures;
  const bool counts_rows =
      measures.size() == 1 && measures.front().column == "*" && measures.front().agg == "count";
  std::optional<std::pair<size_t, size_t>> total;
  if (!counts_rows && (!measures.empty() || !(total = TotalOfNoun(road)))) return;
  if (total) road.Take(total->first, total->second);
  // A noun the count may not count stays unread: it may still be a value no sample shows.
  if (counts_rows && !road.counted_beside_counts) TakeCountedNoun(road);
  measures = {Measure{.column = count->name, .agg = "sum", .from = "user"}};
  road.out.hints.push_back(
      StrCat("each row of ", table->ref, " stands for as many as its ", count->name, ", added up"));
}

}  // namespace ks::answer::internal
