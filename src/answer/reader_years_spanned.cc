// The span of the table's years: "how long in years is the span of the table", "how many years
// does the list span", "what is the span of years". The span is the latest year less the
// earliest, as 2008 to 2013 spans five years, over the rows the question keeps. "Cover" and
// "listed" keep counting the years the rows hold; only "span" and "range" ask for the gap. Only
// over the table's one year column, where no row is named by a cell of its own, and where every
// other word only says the table is meant.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <vector>

#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True when the reading holds no more than conditions of the question's own, and perhaps the
// count of the years or a grouping by them, which the words "how many years" read first.
bool PlainReading(const Road& road, const VColumn& year) {
  const Choices& choices = road.out.choices;
  const bool years_counted =
      choices.measures.size() == 1 &&
      ((choices.measures.front().agg == "count" && choices.measures.front().column == "*") ||
       (choices.measures.front().agg == "count_distinct" &&
        choices.measures.front().column == year.name));
  const bool grouped_by_year =
      choices.groupings.size() == 1 && choices.groupings.front().column == year.name;
  return (choices.measures.empty() || years_counted) &&
         (choices.groupings.empty() || grouped_by_year) && OnlyConditionsChosen(road);
}

// Takes the free words that only say the span of the table is asked ("the span of the table",
// "does the list span"); false, with nothing taken, when another word is free or no word of
// spanning is said.
bool TakeSpanWords(Road& road) {
  static const RE2 kWord(R"(([^\s,.?!;:"()]+))");
  static const RE2 kSpanning(R"(span|spans|spanned|range)");
  static const RE2 kJoining(
      R"(how|long|many|what|is|was|are|does|do|did|the|a|of|in|this|table|list|chart|data|)"
      R"(records|years|year|time|total|entire|whole|all)");
  std::vector<ByteSpan> spans;
  bool spanning = false;
  re2::StringPiece rest(road.lowered);
  re2::StringPiece word;
  while (RE2::FindAndConsume(&rest, kWord, &word)) {
    const size_t start = road.OffsetOf(word);
    // A word of spanning read as something else (a column "Span") asks for that instead.
    if (!road.Free(start, start + word.size())) continue;
    const bool span_word = RE2::FullMatch(word, kSpanning);
    spanning = spanning || span_word;
    if (!span_word && !RE2::FullMatch(word, kJoining)) return false;
    spans.push_back({start, start + word.size()});
  }
  if (!spanning) return false;
  for (const ByteSpan& span : spans) road.Take(span.start, span.end);
  return true;
}

// True when a condition of the question's own names one row by a cell that stands on one row:
// one row's year spans nothing.
bool NamesOneRow(const Choices& choices, const VTable& table) {
  return std::any_of(choices.filters.begin(), choices.filters.end(), [&](const Filter& filter) {
    const VColumn* column = table.Column(filter.column);
    return filter.from == "user" && filter.op == "=" && column != nullptr &&
           OneRowPerValue(table, *column);
  });
}

}  // namespace

void ReadYearsSpanned(Road& road, const VTable* table) {
  static const RE2 kOpening(
      R"(^\s*(?:how\s+long|how\s+many\s+years|what\s+(?:is|was)\s+the\s+(?:time\s+)?span)\b)");
  if (table == nullptr || !RE2::PartialMatch(road.lowered, kOpening)) return;
  const VColumn* year = TimeColumn(*table);
  if (year == nullptr || year->kind != "number" || !PlainReading(road, *year) ||
      NamesOneRow(road.out.choices, *table) || !TakeSpanWords(road)) {
    return;
  }
  AskLatestLessEarliest(road, *year, "span asked is");
}

void AskLatestLessEarliest(Road& road, const VColumn& year, std::string_view asked) {
  Choices& choices = road.out.choices;
  choices.groupings.clear();
  choices.measures = {
      Measure{
          .name = StrCat("Latest ", year.name), .column = year.name, .agg = "max", .from = "user"},
      Measure{.name = StrCat("Earliest ", year.name),
              .column = year.name,
              .agg = "min",
              .from = "user"}};
  choices.output = "difference";
  choices.output_from = "user";
  road.out.wants_rank = false;
  road.out.hints.push_back(StrCat("the ", asked, " the latest ", year.name, " less the earliest"));
}

}  // namespace ks::answer::internal
