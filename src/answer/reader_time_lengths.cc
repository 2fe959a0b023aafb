// The length of each row's time over a table that keeps its first and last edge in two columns
// ("Start" and "End", "Took office" and "Left office", "Start date" and "End date") or in one
// cell of two years ("1954–1965"): the last less the first, in years where the edges are years
// and in days where they are dates. Read where the question asks it of the rows as a whole ("on
// average, how many years did a reign last", "which project took the longest"), of two named
// rows set against each other ("did A or B reign for longer"), of one named row ("how long did
// Alpha last"), or added up over the rows kept ("in total"). Every word left free must only say
// that the rows lasted; a life from birth to death is read elsewhere, and the unit said must be
// the edges' own. Over a table kept by year, "between the first and last season" asks for the
// latest year less the earliest.
#include <re2/re2.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/reader_road.h"
#include "answer/two_numbers.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer::internal {
namespace {

// Words that only say a row lasted, held its place or took its time.
constexpr std::string_view kLastingWords =
    "last|lasted|lasting|take|took|taken|run|ran|go|went|on|reign|reigned|reigns|rule|ruled|"
    "rules|serve|served|service|term|terms|tenure|office|power|hold|held|stay|stayed|open|"
    "active|length|duration|time|period|it|to|finish|finished|complete|completed|be|been|"
    "coach|coached|play|played|manage|managed|lead|led|work|worked|with|there|at";
// Words that only join the others.
constexpr std::string_view kJoiningWords =
    "how|long|what|what's|is|was|were|are|did|does|do|has|had|have|the|a|an|of|in|for|each|"
    "one|total|altogether";

// The unit the length is worked out in, and the words that name it.
struct Unit {
  std::string_view name;   // "Years" or "Days", the figure's name
  std::string_view words;  // the unit as said ("years|year")
};

// How each row's length is worked out: its last edge less its first, or the second year of its
// one cell of two ("1954–1965") less the first.
struct RowLength {
  TimeEdges edges;
  const VColumn* span = nullptr;
  Unit unit;
  std::string said;  // "End less Start", for the hints
};

// True for edges of a life, whose length is read by the readings of lives.
bool LifeEdges(const TimeEdges& edges) {
  static const RE2 kBorn(R"(\b(?:born|birth)\b)");
  return RE2::PartialMatch(Words(edges.first->name), kBorn);
}

// The table's one text column of two years a cell, every cell of it sampled and on every row,
// so that no open span ("2009–") is left out of a ranking; null otherwise.
const VColumn* SpanOnEveryRow(const VTable& table) {
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    return !column.hidden && !column.personal && PairKindOf(column) == PairKind::kYears &&
           column.distinct > 0 && static_cast<int64_t>(column.samples.size()) == column.distinct &&
           table.rows > 0 && column.filled == table.rows;
  });
}

// True when a column other than `span` is named as a length of its own ("Length", "Duration",
// "Time"), which "how long" may ask for instead.
bool OtherLengthNamed(const VTable& table, const VColumn& span) {
  static const RE2 kLength(
      R"(\b(?:tenure|duration|length|time|days|age|runtime|distance|height)\b)");
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    return &column != &span && !column.hidden && RE2::PartialMatch(Words(column.name), kLength);
  });
}

// The table's way of giving each row's length; nullopt where it has none, or both edges and a
// column of spans.
std::optional<RowLength> RowLengthOf(const VTable& table) {
  const std::optional<TimeEdges> edges = TimeEdgesOf(table);
  const VColumn* span = SpanOnEveryRow(table);
  if (span != nullptr && OtherLengthNamed(table, *span)) span = nullptr;
  if (edges.has_value() == (span != nullptr)) return std::nullopt;
  if (span != nullptr) {
    return RowLength{
        .span = span, .unit = {"Years", "years|year"}, .said = StrCat("the span of ", span->name)};
  }
  if (LifeEdges(*edges)) return std::nullopt;
  const bool dates = edges->first->kind == "date";
  return RowLength{.edges = *edges,
                   .unit = dates ? Unit{"Days", "days|day"} : Unit{"Years", "years|year"},
                   .said = StrCat(edges->last->name, " less ", edges->first->name)};
}

// Takes every free word when each is one of `allowed` and some word of the question, free or
// not, is one of `needed`; false, with nothing taken, otherwise.
bool TakeOnly(Road& road, const RE2& allowed, const RE2& needed) {
  static const RE2 kWord(R"(([^\s,.?!;:"()]+))");
  std::vector<ByteSpan> spans;
  bool said = false;
  re2::StringPiece rest(road.lowered);
  re2::StringPiece word;
  while (RE2::FindAndConsume(&rest, kWord, &word)) {
    const size_t start = road.OffsetOf(word);
    // A needed word read already ("coach" as its column) is said all the same.
    said = said || RE2::FullMatch(word, needed);
    if (!road.Free(start, start + word.size())) continue;
    if (!RE2::FullMatch(word, allowed)) return false;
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

// True when the reading holds nothing but the question's conditions, and perhaps the count that
// "how many years" reads before the years are known to be lengths: of the rows, or of the
// different cells of the column of spans it names.
bool PlainReading(const Road& road, const RowLength& length) {
  const Choices& choices = road.out.choices;
  const bool spans_counted = length.span != nullptr && choices.measures.size() == 1 &&
                             choices.measures.front().agg == "count_distinct" &&
                             choices.measures.front().column == length.span->name;
  return (choices.measures.empty() || RowsCountedOnly(choices) || spans_counted) &&
         choices.groupings.empty() && OnlyConditionsChosen(road) && !road.out.wants_rank;
}

// Sets the figure of the reading, dropping the hint of a count of rows it replaces.
void AskLength(Road& road, Measure measure) {
  const std::string rows_counted = StrCat("the rows of ", road.out.choices.table);
  std::erase_if(road.out.hints, [&](const std::string& hint) {
    return Contains(hint, rows_counted) && Contains(hint, "counted");
  });
  road.out.choices.measures = {std::move(measure)};
}

// The figure of each row: its length.
Measure LengthOfEachRow(const RowLength& length, std::string_view agg) {
  if (length.span != nullptr) {
    return Measure{.name = std::string(length.unit.name),
                   .column = length.span->name,
                   .agg = std::string(agg),
                   .pair = "span",
                   .from = "user"};
  }
  return Measure{.name = std::string(length.unit.name),
                 .column = length.edges.last->name,
                 .agg = std::string(agg),
                 .less = length.edges.first->name,
                 .from = "user"};
}

// The column that names the rows, where each of its values stands on one row; null otherwise.
const VColumn* NamesEachRow(const VTable& table) {
  const VColumn* label = RowLabelColumn(table);
  if (label == nullptr) label = LabelColumn(table);
  if (label == nullptr || label->distinct != table.rows) return nullptr;
  return label;
}

// True when a word of the question names a text column other than the one that names each row
// or the spans ("on average, how long did a house reign" beside monarch): the length asked is of
// that column's groups, each of several rows.
bool SaysOtherGroups(const Road& road, const VTable& table, const RowLength& length) {
  static const RE2 kWord(R"(([a-z]+))");
  const VColumn* label = NamesEachRow(table);
  re2::StringPiece rest(road.lowered);
  re2::StringPiece word;
  while (RE2::FindAndConsume(&rest, kWord, &word)) {
    const std::string singular = Singular(std::string_view(word.data(), word.size()));
    for (const VColumn& column : table.Columns()) {
      if (&column != label && &column != length.span && !column.hidden && column.kind == "text" &&
          Singular(Words(column.name)) == singular) {
        return true;
      }
    }
  }
  return false;
}

// "On average, how many years did a reign last", "what was the average term".
bool ReadAverageLength(Road& road, const VTable& table, const RowLength& length) {
  static const RE2 kAverage(R"(\b(average|mean)\b)");
  static const RE2 kNeeded(R"(average|mean)");
  if (!RE2::PartialMatch(road.lowered, kAverage) || !PlainReading(road, length) ||
      SaysOtherGroups(road, table, length)) {
    return false;
  }
  const RE2 allowed = AllowedWords(length.unit, "average|mean|on");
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
  AskLength(road, LengthOfEachRow(length, "avg"));
  choices.output = "number";
  choices.output_from = "user";
  road.out.hints.push_back(StrCat("the average asked is of ", length.said, " of each row"));
  return true;
}

// "Did A or B reign for longer", "who ruled longer, A or B": the two named rows ranked by their
// lengths.
bool ReadLongerOfTwo(Road& road, const VTable& table, const RowLength& length) {
  static const RE2 kLonger(R"(\b(longer|shorter)\b)");
  static const RE2 kOr(R"(\bor\b)");
  static const RE2 kNeeded(R"(longer|shorter)");
  re2::StringPiece way;
  if (!RE2::PartialMatch(road.lowered, kLonger, &way) || !RE2::PartialMatch(road.lowered, kOr)) {
    return false;
  }
  Choices& choices = road.out.choices;
  const Filter* pair = TwoRowsNamed(choices, table);
  if (pair == nullptr || !PlainReading(road, length)) return false;
  const RE2 allowed = AllowedWords(length.unit, "longer|shorter|or|who|which|them");
  if (!TakeOnly(road, allowed, kNeeded)) return false;
  AskLength(road, LengthOfEachRow(length, "max"));
  choices.groupings = {Grouping{.column = pair->column, .from = "user"}};
  choices.top = Top{.n = 1, .asc = way == "shorter", .from = "user"};
  choices.output = "ranking";
  choices.output_from = "user";
  road.two_rows_read = true;
  road.out.hints.push_back(StrCat("the two rows are ranked by ", length.said));
  return true;
}

// "Which project took the longest", "what lasted the shortest time": every row ranked by its
// length, where one column names each row.
bool ReadLongestOfAll(Road& road, const VTable& table, const RowLength& length) {
  static const RE2 kLongest(
      R"(^\s*(?:who|which|what)(?:\s+[a-z]+)?\s+(?:took|lasted|ran|served|coached|played|managed|)"
      R"(led|worked|stayed|reigned|ruled)\s+(?:for\s+)?(?:the\s+)?)"
      R"((longest|shortest)(?:\s+(?:time|period|amount\s+of\s+time))?(?:\s+to\s+(?:finish|complete))?)"
      R"(\s*\??\s*$)");
  re2::StringPiece way;
  if (!RE2::FullMatch(road.lowered, kLongest, &way) || !road.out.choices.filters.empty() ||
      !PlainReading(road, length)) {
    return false;
  }
  const VColumn* label = NamesEachRow(table);
  if (label == nullptr || !WhichNounFitsRows(table, *label, road)) return false;
  static const RE2 kNeeded(R"(longest|shortest)");
  const RE2 allowed = AllowedWords(length.unit, "longest|shortest|who|which|amount");
  // The noun after "which" names the rows: taken already, or free and left so.
  const Marks before = road.taken;
  static const RE2 kNoun(R"(^\s*(?:which|what)\s+([a-z]+)\s+[a-z]+\s)");
  re2::StringPiece noun;
  if (RE2::PartialMatch(road.lowered, kNoun, &noun)) road.TakeIfFree(noun);
  if (!TakeOnly(road, allowed, kNeeded)) {
    road.taken = before;
    return false;
  }
  Choices& choices = road.out.choices;
  AskLength(road, LengthOfEachRow(length, "max"));
  choices.groupings = {Grouping{.column = label->name, .from = "user"}};
  choices.top = Top{.n = 1, .asc = way == "shortest", .from = "user"};
  choices.output = "ranking";
  choices.output_from = "user";
  road.out.hints.push_back(StrCat("the rows are ranked by ", length.said));
  return true;
}

// "How long was the longest reign", "how long did the shortest project take": the length at the
// extreme itself, one figure.
bool ReadExtremeLength(Road& road, const RowLength& length) {
  static const RE2 kExtreme(R"(^\s*how\s+long\s+(?:was|is|did|does)\s+the\s+(longest|shortest)\b)");
  static const RE2 kNeeded(R"(longest|shortest)");
  re2::StringPiece way;
  if (!RE2::PartialMatch(road.lowered, kExtreme, &way) || !road.out.choices.filters.empty() ||
      !PlainReading(road, length)) {
    return false;
  }
  const RE2 allowed = AllowedWords(length.unit, "longest|shortest");
  if (!TakeOnly(road, allowed, kNeeded)) return false;
  const bool least = way == "shortest";
  AskLength(road, LengthOfEachRow(length, least ? "min" : "max"));
  road.out.choices.output = "number";
  road.out.choices.output_from = "user";
  road.out.hints.push_back(
      StrCat("the ", least ? "least " : "most ", length.said, " of the rows is asked"));
  return true;
}

// "How long did Alpha last", "how many days did Beta take": the length of the one row named;
// "how many years did the Blue party hold office in total": the lengths of the rows kept, added.
bool ReadLengthOfNamedRow(Road& road, const VTable& table, const RowLength& length) {
  static const RE2 kOpening(
      R"(^\s*(?:(?:for\s+)?how\s+(long|many\s+[a-z]+)\s+(?:did|does|do|was|were|is|has|had)|)"
      R"(what\s+(?:is|was)\s+the\s+(?:total\s+)?(?:length|duration))\b)");
  static const RE2 kTotal(
      R"(\b(?:in\s+total|altogether|combined|all\s+together|total\s+(?:length|duration))\b)");
  re2::StringPiece asked;
  if (!RE2::PartialMatch(road.lowered, kOpening, &asked) || !PlainReading(road, length))
    return false;
  const bool one_row = OwnConditionsNameOneRow(road.out.choices, table);
  // Rows kept by a condition of the question's own, each a length of its own, added up.
  const bool added = !one_row && RE2::PartialMatch(road.lowered, kTotal) &&
                     std::any_of(road.out.choices.filters.begin(), road.out.choices.filters.end(),
                                 [](const Filter& filter) { return filter.from == "user"; });
  if (!one_row && !added) return false;
  // "How many days" must say the edges' own unit.
  if (!asked.empty() && asked != "long") {
    const RE2 unit_said(StrCat(R"(many\s+(?:)", length.unit.words, ")"));
    if (!RE2::FullMatch(asked, unit_said)) return false;
  }
  static const RE2 kNeeded(
      R"(last|lasted|take|took|run|ran|go|went|reign|reigned|rule|ruled|serve|served|open|active|)"
      R"(hold|held|office|power|length|duration|coach|coached|play|played|manage|managed|lead|led|)"
      R"(work|worked)");
  const RE2 allowed = AllowedWords(length.unit, added ? "combined|together|all" : "");
  if (!TakeOnly(road, allowed, kNeeded)) return false;
  Choices& choices = road.out.choices;
  AskLength(road, LengthOfEachRow(length, added ? "sum" : "max"));
  choices.output = "number";
  choices.output_from = "user";
  road.out.hints.push_back(StrCat("the length asked is ", length.said,
                                  added ? ", added up over the rows kept" : " of the row named"));
  return true;
}

// True when `noun` said after "the first" or "the last" names the table's years or its rows.
bool YearsOrRowsNoun(const Road& road, const VTable& table, const VColumn& year,
                     std::string_view noun) {
  static const RE2 kPlain(R"(years?|seasons?|records?|entry|entries|rows?)");
  return noun == Words(year.name) || RE2::FullMatch(noun, kPlain) ||
         SaysTheRowsNoun(road, table, noun);
}

// "How many years are there between the first and last season", "how long is it from the first
// year to the last": the latest year less the earliest, over the rows kept. Only over the
// table's one whole-number year column, where the nouns said name its years or its rows.
bool ReadFirstToLast(Road& road, const VTable& table) {
  static const RE2 kFirstToLast(
      R"(^\s*how\s+(?:many\s+years|long)\b.*\b(?:between|from)\s+the\s+first\b\s*)"
      R"((?:((?:[a-z]+\s+)?[a-z]+)\s+)?(?:and|to|until)\s+(?:the\s+)?(last\b\s*)"
      R"(((?:[a-z]+\s+)?[a-z]+)?)\s*\??\s*$)");
  static const RE2 kNeeded(R"(first)");
  static const RE2 kAllowed(
      R"(how|long|many|years|are|there|is|it|was|were|has|have|passed|elapsed|gone|by|between|)"
      R"(from|to|until|and|the|first|last|in|this|table|data|list)");
  re2::StringPiece first_noun, last_said, last_noun;
  if (!RE2::FullMatch(road.lowered, kFirstToLast, &first_noun, &last_said, &last_noun)) {
    return false;
  }
  const VColumn* year = TimeColumn(table);
  if (year == nullptr || !YearNumber(*year)) return false;
  const std::string_view first(first_noun.data(), first_noun.size());
  const std::string_view last(last_noun.data(), last_noun.size());
  if ((first.empty() && last.empty()) || (!first.empty() && !last.empty() && first != last)) {
    return false;
  }
  // The noun's last word names the years or the rows; a word before it ("the first Owls
  // season") must have been read as a condition.
  for (const std::string_view noun : {first, last}) {
    if (noun.empty()) continue;
    const size_t space = noun.rfind(' ');
    if (space != std::string_view::npos) {
      const size_t at = road.OffsetOf(re2::StringPiece(noun.data(), space));
      if (road.Free(at, at + space)) return false;
    }
    const std::string_view head = space == std::string_view::npos ? noun : noun.substr(space + 1);
    if (!YearsOrRowsNoun(road, table, *year, head)) return false;
  }
  Choices& choices = road.out.choices;
  // "The last year" read as the year before today is the table's last year here.
  const std::string_view last_words =
      TrimSpace(std::string_view(last_said.data(), last_said.size()));
  const std::string phrase = choices.period ? AsciiLower(choices.period->phrase) : std::string();
  const bool period_said_last =
      !phrase.empty() && (Contains(phrase, last_words) || Contains(last_words, phrase));
  const bool years_counted =
      choices.measures.empty() || RowsCountedOnly(choices) ||
      (choices.measures.size() == 1 && choices.measures.front().agg == "count_distinct" &&
       choices.measures.front().column == year->name);
  const bool grouped_by_year =
      choices.groupings.empty() ||
      (choices.groupings.size() == 1 && choices.groupings.front().column == year->name);
  if (!years_counted || !grouped_by_year) return false;
  const std::optional<Period> period = choices.period;
  const bool unplaced = road.period_unplaced;
  if (period_said_last) {
    choices.period.reset();
    road.period_unplaced = false;
  }
  const Marks before = road.taken;
  const size_t last_at = road.OffsetOf(last_said);
  road.TakeIfFree(last_said);
  for (const re2::StringPiece noun : {first_noun, last_noun}) {
    if (!noun.empty()) road.TakeIfFree(noun);
  }
  if (!OnlyConditionsChosen(road) || !TakeOnly(road, kAllowed, kNeeded)) {
    road.taken = before;
    choices.period = period;
    road.period_unplaced = unplaced;
    return false;
  }
  std::erase_if(road.out.hints, [&](const std::string& hint) {
    return Contains(hint, road.question.substr(last_at, last_said.size())) ||
           (Contains(hint, StrCat("the rows of ", table.ref)) && Contains(hint, "counted"));
  });
  AskLatestLessEarliest(road, *year, "years asked are");
  return true;
}

}  // namespace

bool WhichNounFitsRows(const VTable& table, const VColumn& label, const Road& road) {
  static const RE2 kWhich(R"(^\s*(?:which|what)\s+([a-z]+)\b)");
  re2::StringPiece noun;
  if (!RE2::PartialMatch(road.lowered, kWhich, &noun)) return true;
  const std::string singular = Singular(std::string_view(noun.data(), noun.size()));
  for (const VColumn& column : table.Columns()) {
    if (!column.hidden && Singular(Words(column.name)) == singular) return &column == &label;
  }
  return true;
}

void ReadTimeLengths(Road& road, const VTable* table) {
  static const RE2 kAsked(
      R"(\b(?:long|longer|longest|shorter|shortest|average|mean|length|duration|)"
      R"(how\s+many\s+(?:years|days))\b)");
  if (table == nullptr || !RE2::PartialMatch(road.lowered, kAsked)) return;
  if (ReadFirstToLast(road, *table)) return;
  const std::optional<RowLength> length = RowLengthOf(*table);
  if (!length) return;
  if (ReadAverageLength(road, *table, *length)) return;
  if (ReadLongerOfTwo(road, *table, *length)) return;
  if (ReadLongestOfAll(road, *table, *length)) return;
  if (ReadExtremeLength(road, *length)) return;
  ReadLengthOfNamedRow(road, *table, *length);
}

}  // namespace ks::answer::internal
