// The length of each row's time over a table that keeps its first and last edge in two columns
// ("Start" and "End", "Took office" and "Left office", "Start date" and "End date"): the last
// less the first, in years where the edges are years and in days where they are dates. Read
// where the question asks it of the rows as a whole ("on average, how many years did a reign
// last", "which project took the longest"), of two named rows set against each other ("did A or
// B reign for longer"), or of one named row ("how long did Alpha last"). Every word left free
// must only say that the rows lasted; a life from birth to death is read elsewhere, and the unit
// said must be the edges' own.
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// Words that only say a row lasted, held its place or took its time.
constexpr std::string_view kLastingWords =
    "last|lasted|lasting|take|took|taken|run|ran|go|went|on|reign|reigned|reigns|rule|ruled|"
    "rules|serve|served|service|term|terms|tenure|office|power|hold|held|stay|stayed|open|"
    "active|length|duration|time|period|it|to|finish|finished|complete|completed|be|been";
// Words that only join the others.
constexpr std::string_view kJoiningWords =
    "how|long|what|what's|is|was|were|are|did|does|do|has|had|have|the|a|an|of|in|for|each|"
    "one|total|altogether";

// The unit the length is worked out in, and the words that name it.
struct Unit {
  std::string_view name;   // "Years" or "Days", the figure's name
  std::string_view words;  // the unit as said ("years|year")
};

Unit UnitOf(const TimeEdges& edges) {
  if (edges.first->kind == "date") return {"Days", "days|day"};
  return {"Years", "years|year"};
}

// True for edges of a life, whose length is read by the readings of lives.
bool LifeEdges(const TimeEdges& edges) {
  static const RE2 kBorn(R"(\b(?:born|birth)\b)");
  return RE2::PartialMatch(Words(edges.first->name), kBorn);
}

// Takes every free word when each is one of `allowed` and, where `needed` is given, one of them
// is one of `needed`; false, with nothing taken, otherwise.
bool TakeOnly(Road& road, const RE2& allowed, const RE2& needed) {
  static const RE2 kWord(R"(([^\s,.?!;:"()]+))");
  std::vector<ByteSpan> spans;
  bool said = false;
  re2::StringPiece rest(road.lowered);
  re2::StringPiece word;
  while (RE2::FindAndConsume(&rest, kWord, &word)) {
    const size_t start = road.OffsetOf(word);
    if (!road.Free(start, start + word.size())) continue;
    if (!RE2::FullMatch(word, allowed)) return false;
    said = said || RE2::FullMatch(word, needed);
    spans.push_back({start, start + word.size()});
  }
  if (!said) return false;
  for (const ByteSpan& span : spans) road.Take(span.start, span.end);
  return true;
}

// The words a reading of the rows' lengths may leave free: the lasting and joining words, the
// unit of the edges, and `more`.
RE2 AllowedWords(const Unit& unit, std::string_view more) {
  return RE2(StrCat("(?:", kLastingWords, "|", kJoiningWords, "|many|", unit.words,
                    more.empty() ? "" : "|", more, ")"));
}

// True when the reading holds nothing but the question's conditions, and perhaps the count of
// rows that "how many years" reads before the years are known to be lengths.
bool PlainReading(const Road& road) {
  const Choices& choices = road.out.choices;
  return (choices.measures.empty() || RowsCountedOnly(choices)) && choices.groupings.empty() &&
         OnlyConditionsChosen(road) && !road.out.wants_rank;
}

// Sets the figure of the reading, dropping the hint of a count of rows it replaces.
void AskLength(Road& road, Measure measure) {
  const std::string rows_counted = StrCat("the rows of ", road.out.choices.table);
  std::erase_if(road.out.hints, [&](const std::string& hint) {
    return Contains(hint, rows_counted) && Contains(hint, "counted");
  });
  road.out.choices.measures = {std::move(measure)};
}

// The figure of each row: its last edge less its first.
Measure LengthOfEachRow(const TimeEdges& edges, const Unit& unit, std::string_view agg) {
  return Measure{.name = std::string(unit.name),
                 .column = edges.last->name,
                 .agg = std::string(agg),
                 .less = edges.first->name,
                 .from = "user"};
}

// The column that names the rows, where each of its values stands on one row; null otherwise.
const VColumn* NamesEachRow(const VTable& table) {
  const VColumn* label = RowLabelColumn(table);
  if (label == nullptr) label = LabelColumn(table);
  if (label == nullptr || label->distinct != table.rows) return nullptr;
  return label;
}

// "On average, how many years did a reign last", "what was the average term".
bool ReadAverageLength(Road& road, const TimeEdges& edges, const Unit& unit) {
  static const RE2 kAverage(R"(\b(average|mean)\b)");
  static const RE2 kNeeded(R"(average|mean)");
  if (!RE2::PartialMatch(road.lowered, kAverage) || !PlainReading(road)) return false;
  const RE2 allowed = AllowedWords(unit, "average|mean|on");
  const Marks before = road.taken;
  if (!TakeOnly(road, allowed, kNeeded)) return false;
  // The average must be of a length: a word of lasting or the unit said, not "average" alone.
  static const RE2 kLength(
      R"(\b(?:how\s+long|length|duration|last|lasted|took|take|reign|term|tenure|time|years|days)\b)");
  if (!RE2::PartialMatch(road.lowered, kLength)) {
    road.taken = before;
    return false;
  }
  Choices& choices = road.out.choices;
  AskLength(road, LengthOfEachRow(edges, unit, "avg"));
  choices.output = "number";
  choices.output_from = "user";
  road.out.hints.push_back(StrCat("the average asked is of ", edges.last->name, " less ",
                                  edges.first->name, " of each row"));
  return true;
}

// "Did A or B reign for longer", "who ruled longer, A or B": the two named rows ranked by their
// lengths.
bool ReadLongerOfTwo(Road& road, const VTable& table, const TimeEdges& edges, const Unit& unit) {
  static const RE2 kLonger(R"(\b(longer|shorter)\b)");
  static const RE2 kOr(R"(\bor\b)");
  static const RE2 kNeeded(R"(longer|shorter)");
  re2::StringPiece way;
  if (!RE2::PartialMatch(road.lowered, kLonger, &way) || !RE2::PartialMatch(road.lowered, kOr)) {
    return false;
  }
  Choices& choices = road.out.choices;
  const Filter* pair = nullptr;
  for (const Filter& filter : choices.filters) {
    if (filter.from != "user") continue;
    const VColumn* column = table.Column(filter.column);
    if (pair != nullptr || filter.op != "in" || filter.values.size() != 2 || column == nullptr ||
        !filter.values[0].is_string() || !filter.values[1].is_string() ||
        !EachOnItsOwnRow(table, *column)) {
      return false;
    }
    pair = &filter;
  }
  if (pair == nullptr || !PlainReading(road)) return false;
  const RE2 allowed = AllowedWords(unit, "longer|shorter|or|who|which|them");
  if (!TakeOnly(road, allowed, kNeeded)) return false;
  AskLength(road, LengthOfEachRow(edges, unit, "max"));
  choices.groupings = {Grouping{.column = pair->column, .from = "user"}};
  choices.top = Top{.n = 1, .asc = way == "shorter", .from = "user"};
  choices.output = "ranking";
  choices.output_from = "user";
  road.two_rows_read = true;
  road.out.hints.push_back(
      StrCat("the two rows are ranked by ", edges.last->name, " less ", edges.first->name));
  return true;
}

// "Which project took the longest", "what lasted the shortest time": every row ranked by its
// length, where one column names each row.
bool ReadLongestOfAll(Road& road, const VTable& table, const TimeEdges& edges, const Unit& unit) {
  static const RE2 kLongest(
      R"(^\s*(?:who|which|what)(?:\s+[a-z]+)?\s+(?:took|lasted|ran)\s+(?:for\s+)?(?:the\s+)?)"
      R"((longest|shortest)(?:\s+(?:time|period|amount\s+of\s+time))?(?:\s+to\s+(?:finish|complete))?)"
      R"(\s*\??\s*$)");
  re2::StringPiece way;
  if (!RE2::FullMatch(road.lowered, kLongest, &way) || !road.out.choices.filters.empty() ||
      !PlainReading(road)) {
    return false;
  }
  const VColumn* label = NamesEachRow(table);
  if (label == nullptr) return false;
  static const RE2 kNeeded(R"(longest|shortest)");
  const RE2 allowed = AllowedWords(unit, "longest|shortest|who|which|amount");
  // The noun after "which" names the rows: taken already, or free and left so.
  const Marks before = road.taken;
  static const RE2 kNoun(R"(^\s*(?:which|what)\s+([a-z]+)\s+(?:took|lasted|ran)\b)");
  re2::StringPiece noun;
  if (RE2::PartialMatch(road.lowered, kNoun, &noun)) road.TakeIfFree(noun);
  if (!TakeOnly(road, allowed, kNeeded)) {
    road.taken = before;
    return false;
  }
  Choices& choices = road.out.choices;
  AskLength(road, LengthOfEachRow(edges, unit, "max"));
  choices.groupings = {Grouping{.column = label->name, .from = "user"}};
  choices.top = Top{.n = 1, .asc = way == "shortest", .from = "user"};
  choices.output = "ranking";
  choices.output_from = "user";
  road.out.hints.push_back(
      StrCat("the rows are ranked by ", edges.last->name, " less ", edges.first->name));
  return true;
}

// "How long was the longest reign", "how long did the shortest project take": the length at the
// extreme itself, one figure.
bool ReadExtremeLength(Road& road, const TimeEdges& edges, const Unit& unit) {
  static const RE2 kExtreme(R"(^\s*how\s+long\s+(?:was|is|did|does)\s+the\s+(longest|shortest)\b)");
  static const RE2 kNeeded(R"(longest|shortest)");
  re2::StringPiece way;
  if (!RE2::PartialMatch(road.lowered, kExtreme, &way) || !road.out.choices.filters.empty() ||
      !PlainReading(road)) {
    return false;
  }
  const RE2 allowed = AllowedWords(unit, "longest|shortest");
  if (!TakeOnly(road, allowed, kNeeded)) return false;
  const bool least = way == "shortest";
  AskLength(road, LengthOfEachRow(edges, unit, least ? "min" : "max"));
  road.out.choices.output = "number";
  road.out.choices.output_from = "user";
  road.out.hints.push_back(StrCat("the ", least ? "least " : "most ", edges.last->name, " less ",
                                  edges.first->name, " of the rows is asked"));
  return true;
}

// "How long did Alpha last", "how many days did Beta take": the length of the one row named;
// "how many years did the Blue party hold office in total": the lengths of the rows kept, added.
bool ReadLengthOfNamedRow(Road& road, const VTable& table, const TimeEdges& edges,
                          const Unit& unit) {
  static const RE2 kOpening(
      R"(^\s*(?:(?:for\s+)?how\s+(long|many\s+[a-z]+)\s+(?:did|does|do|was|were|is|has|had)|)"
      R"(what\s+(?:is|was)\s+the\s+(?:total\s+)?(?:length|duration))\b)");
  static const RE2 kTotal(
      R"(\b(?:in\s+total|altogether|combined|all\s+together|total\s+(?:length|duration))\b)");
  re2::StringPiece asked;
  if (!RE2::PartialMatch(road.lowered, kOpening, &asked) || !PlainReading(road)) return false;
  const bool one_row = OwnConditionsNameOneRow(road.out.choices, table);
  // Rows kept by a condition of the question's own, each a length of its own, added up.
  const bool added = !one_row && RE2::PartialMatch(road.lowered, kTotal) &&
                     std::any_of(road.out.choices.filters.begin(), road.out.choices.filters.end(),
                                 [](const Filter& filter) { return filter.from == "user"; });
  if (!one_row && !added) return false;
  // "How many days" must say the edges' own unit.
  if (!asked.empty() && asked != "long") {
    const RE2 unit_said(StrCat(R"(many\s+(?:)", unit.words, ")"));
    if (!RE2::FullMatch(asked, unit_said)) return false;
  }
  static const RE2 kNeeded(
      R"(last|lasted|take|took|run|ran|go|went|reign|reigned|rule|ruled|serve|served|open|active|)"
      R"(hold|held|office|power|length|duration)");
  const RE2 allowed = AllowedWords(unit, added ? "combined|together|all" : "");
  if (!TakeOnly(road, allowed, kNeeded)) return false;
  Choices& choices = road.out.choices;
  AskLength(road, LengthOfEachRow(edges, unit, added ? "sum" : "max"));
  choices.output = "number";
  choices.output_from = "user";
  road.out.hints.push_back(StrCat("the length asked is ", edges.last->name, " less ",
                                  edges.first->name,
                                  added ? ", added up over the rows kept" : " of the row named"));
  return true;
}

}  // namespace

void ReadTimeLengths(Road& road, const VTable* table) {
  static const RE2 kAsked(
      R"(\b(?:long|longer|longest|shorter|shortest|average|mean|length|duration|)"
      R"(how\s+many\s+(?:years|days))\b)");
  if (table == nullptr || !RE2::PartialMatch(road.lowered, kAsked)) return;
  const std::optional<TimeEdges> edges = TimeEdgesOf(*table);
  if (!edges || LifeEdges(*edges)) return;
  const Unit unit = UnitOf(*edges);
  if (ReadAverageLength(road, *edges, unit)) return;
  if (ReadLongerOfTwo(road, *table, *edges, unit)) return;
  if (ReadLongestOfAll(road, *table, *edges, unit)) return;
  if (ReadExtremeLength(road, *edges, unit)) return;
  ReadLengthOfNamedRow(road, *table, *edges, unit);
}

}  // namespace ks::answer::internal
