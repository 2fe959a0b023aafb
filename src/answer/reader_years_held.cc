// How long one named row held its place, over a table that keeps each row's first and last year
// in two columns ("From" and "Until", "Took office" and "Left office"): "how long did X serve",
// "how long was X with the club", "how many years did X play". The answer is the last year less
// the first, as "2010 to 2013" is three years. Only where the row is named by a cell that stands
// on one row, both columns hold a year on every row (an open end, blank or "Present", has no
// length yet and gives none), no other column already holds a length of time the words could ask
// for, and the words after the opening only say that the row held its place. Where the table holds
// the length itself ("Time in office"), "how long" asks for that cell of the row.
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/check.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

struct YearEdges {
  const VColumn* first = nullptr;
  const VColumn* last = nullptr;
};

const RE2& FirstYearName() {
  static const RE2 kPattern(
      R"(^(?:(?:year|season)\s+)?(?:from|start|started|began|since|joined|entered|appointed|)"
      R"(took\s+office|first)(?:\s+(?:year|season))?$)");
  return kPattern;
}
const RE2& LastYearName() {
  static const RE2 kPattern(
      R"(^(?:(?:year|season)\s+)?(?:until|till|to|end|ended|left|departed|retired|)"
      R"(left\s+office|last)(?:\s+(?:year|season))?$)");
  return kPattern;
}

// A column whose name says it already holds a length of time ("Years", "Tenure", "Time in
// office"): "how long" may ask for it, and the two edges may not be the whole of the time held.
bool NamesALength(const VColumn& column) {
  static const RE2 kLength(
      R"(\b(?:years|tenure|term|terms|duration|length|time|span|period|days|seasons)\b)");
  return RE2::PartialMatch(Words(column.name), kLength);
}

// A visible number column of years filled on every row: its samples, where it has any, are
// years, and a cell kept as text ("Present") is no year, so that an open end gives no length.
bool YearOnEveryRow(const VTable& table, const VColumn& column) {
  return column.kind == "number" && !column.hidden && !column.personal &&
         column.text_number.value_or("").empty() && SamplesAreYears(column.samples) &&
         table.rows > 0 && column.filled == table.rows;
}

// The table's one column of first years and one of last years; nullopt when either is missing,
// repeated, not whole, or when another column names a length of time.
std::optional<YearEdges> EdgesOf(const VTable& table) {
  YearEdges edges;
  for (const VColumn& column : table.Columns()) {
    if (column.hidden || column.personal) continue;
    if (NamesALength(column)) return std::nullopt;
    const std::string words = Words(column.name);
    const bool first = RE2::FullMatch(words, FirstYearName());
    const bool last = RE2::FullMatch(words, LastYearName());
    if (!first && !last) continue;
    const VColumn*& edge = first ? edges.first : edges.last;
    if (edge != nullptr || !YearOnEveryRow(table, column)) return std::nullopt;
    edge = &column;
  }
  if (edges.first == nullptr || edges.last == nullptr) return std::nullopt;
  return edges;
}

// True when the question's own conditions name one row by a whole cell of a column that holds
// one row per value, and every other condition of its own keeps one value of a column.
bool NamesOneRow(const Choices& choices, const VTable& table) {
  bool named = false;
  for (const Filter& filter : choices.filters) {
    if (filter.from != "user") continue;
    if (filter.op != "=" || filter.values.size() != 1 || !filter.values.front().is_string()) {
      return false;
    }
    const VColumn* column = table.Column(filter.column);
    if (column == nullptr) return false;
    named = named || OneRowPerValue(table, *column);
  }
  return named;
}

// True when the reading holds nothing beyond the row's conditions, and perhaps the count of rows
// that "how many years" reads before the years are known to be spans.
bool PlainReading(const Road& road) {
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  const bool counted_only = choices.measures.size() == 1 &&
                            choices.measures.front().agg == "count" &&
                            choices.measures.front().column == "*";
  return (choices.measures.empty() || counted_only) && choices.groupings.empty() &&
         OnlyConditionsChosen(road) && !out.wants_rank;
}

// The words that only say the row held its place ("serve", "play for", "in office", "with").
const RE2& HoldingWords() {
  static const RE2 kPattern(
      R"(\b(serve|served|serving|play|played|playing|coach|coached|coaching|work|worked|)"
      R"(working|stay|stayed|remain|remained|reign|reigned|rule|ruled|govern|governed|lead|led|)"
      R"(manage|managed|hold|held|last|lasted|been|be|active|office|power|service|charge|term|)"
      R"(tenure|career|stint|spell|for|)"
      R"(with|in|at|as|of|on|there|total|altogether|a|an|the|his|her|their|its|they|he|she)\b)");
  return kPattern;
}

// Takes the holding words left free; false, with nothing taken, when another word stays free.
bool TakeHoldingWords(Road& road, size_t from) {
  static const RE2 kWord(R"(([^\s,.?!;:"()]+))");
  std::vector<ByteSpan> holding;
  re2::StringPiece rest(road.lowered.data() + from, road.lowered.size() - from);
  re2::StringPiece word;
  while (RE2::FindAndConsume(&rest, kWord, &word)) {
    const size_t start = road.OffsetOf(word);
    if (!road.Free(start, start + word.size())) continue;
    if (!RE2::FullMatch(word, HoldingWords())) return false;
    holding.push_back({start, start + word.size()});
  }
  for (const ByteSpan& span : holding) road.Take(span.start, span.end);
  return true;
}

// The table's one column that holds how long each row held its place ("Tenure", "Time in
// office", "Length of service"); null when none or several do.
const VColumn* LengthHeldColumn(const VTable& table) {
  static const RE2 kLengthHeld(
      R"(\b(?:tenure|time\s+in\s+(?:office|post|charge)|(?:years|days)\s+in\s+(?:office|post)|)"
      R"(length\s+of\s+(?:service|term|tenure|reign)|term\s+length|years\s+of\s+service)\b)");
  return OneColumnNamed(table, kLengthHeld);
}

// "How long did X serve" over a table that holds the length itself: its cell of the row named,
// as written ("996 days"). The look-up that follows decides whether the row is certain.
void ShowLengthHeld(Road& road, const VTable& table, re2::StringPiece opening) {
  static const RE2 kHowLong(R"(^\s*how\s+long\b)");
  const VColumn* length = LengthHeldColumn(table);
  if (length == nullptr || !road.out.choices.measures.empty() ||
      !RE2::PartialMatch(road.lowered, kHowLong) || !road.noun_columns.empty()) {
    return;
  }
  const size_t after = road.OffsetOf(opening) + opening.size();
  if (!TakeHoldingWords(road, after)) return;
  road.Take(road.OffsetOf(opening), after);
  road.noun_columns.push_back(length);
  road.out.hints.push_back(StrCat("“", road.question.substr(road.OffsetOf(opening), opening.size()),
                                  "” asks for the ", length->name, " of the row named"));
}

}  // namespace

bool OnlyConditionsChosen(const Road& road) {
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  return choices.columns.empty() && !choices.sort && !choices.top && !choices.period &&
         !choices.compare && !choices.row_place && !choices.having && choices.share_of.empty() &&
         choices.chart.empty() && out.shortcut.empty() && !out.wants_share && !out.wants_change &&
         !out.wants_trend && !out.wants_list;
}

void ReadYearsHeld(Road& road, const VTable* table) {
  static const RE2 kOpening(
      R"(^\s*((?:for\s+)?how\s+(?:long|many\s+years)\s+(?:did|does|do|has|had|have|was|were|is)\b))");
  re2::StringPiece opening;
  if (table == nullptr || !RE2::PartialMatch(road.lowered, kOpening, &opening) ||
      !PlainReading(road) || !NamesOneRow(road.out.choices, *table)) {
    return;
  }
  const std::optional<YearEdges> edges = EdgesOf(*table);
  if (!edges) {
    ShowLengthHeld(road, *table, opening);
    return;
  }
  const size_t after = road.OffsetOf(opening) + opening.size();
  if (!TakeHoldingWords(road, after)) return;
  road.Take(road.OffsetOf(opening), after);
  Choices& choices = road.out.choices;
  choices.measures = {Measure{.column = edges->last->name, .agg = "max", .from = "user"},
                      Measure{.column = edges->first->name, .agg = "max", .from = "user"}};
  for (Measure& measure : choices.measures) measure.name = measure.column;
  choices.output = "difference";
  choices.output_from = "user";
  road.out.hints.push_back(StrCat("“", road.question.substr(road.OffsetOf(opening), opening.size()),
                                  "” asks for ", edges->last->name, " less ", edges->first->name,
                                  " of the row named"));
}

}  // namespace ks::answer::internal
