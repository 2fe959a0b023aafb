// How long one named row held its place, over a table that keeps each row's first and last year
// in two columns ("From" and "Until", "Took office" and "Left office"): "how long did X serve",
// "how long was X with the club", "how many years did X play". The answer is the last year less
// the first, as "2010 to 2013" is three years. Only where the row is named by a cell that stands
// on one row, both columns hold a year on every row (an open end, blank or "Present", has no
// length yet and gives none), no other column already holds a length of time the words could ask
// for, and the words after the opening only say that the row held its place. Where the table holds
// the length itself ("Time in office"), "how long" asks for that cell of the row, and "the number
// of days X served" too where the cells count days ("996 days"). Where one column holds each
// row's span ("1954–1965", sampled, or too varied to sample but named "Years with franchise"),
// the answer is that cell's last year less its first. Over a career or a club kept one season (or
// year) a row, "how long did he play for NK Zagreb" counts the seasons the conditions keep.
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/reader_road.h"
#include "answer/reader_when_plain.h"
#include "answer/two_numbers.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer::internal {
namespace {

struct YearEdges {
  const VColumn* first = nullptr;
  const VColumn* last = nullptr;
};

const RE2& FirstYearName() {
  static const RE2 kPattern(
      R"(^(?:(?:year|season)\s+)?(?:from|start|started|began|since|joined|entered|appointed|)"
      R"(took\s+office|first|introduced|commissioned|opened|in\s+service)(?:\s+(?:year|season))?$)");
  return kPattern;
}
const RE2& LastYearName() {
  static const RE2 kPattern(
      R"(^(?:(?:year|season)\s+)?(?:until|till|to|end|ended|left|departed|retired|)"
      R"(left\s+office|last|withdrawn|decommissioned|closed)(?:\s+(?:year|season))?$)");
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

// The table's one visible column named as `first_name` says and one named as `last_name` says
// (a name both match is a first), each a year on every row; nullopt when either is missing,
// repeated or not whole.
std::optional<YearEdges> EdgesNamed(const VTable& table, const RE2& first_name,
                                    const RE2& last_name) {
  YearEdges edges;
  for (const VColumn& column : table.Columns()) {
    if (column.hidden || column.personal) continue;
    const std::string words = Words(column.name);
    const bool first = RE2::FullMatch(words, first_name);
    if (!first && !RE2::FullMatch(words, last_name)) continue;
    const VColumn*& edge = first ? edges.first : edges.last;
    if (edge != nullptr || !YearOnEveryRow(table, column)) return std::nullopt;
    edge = &column;
  }
  if (edges.first == nullptr || edges.last == nullptr) return std::nullopt;
  return edges;
}

// The table's one column of first years and one of last years; nullopt when either is missing,
// repeated, not whole, or when another column names a length of time.
std::optional<YearEdges> EdgesOf(const VTable& table) {
  const bool length_named =
      std::any_of(table.Columns().begin(), table.Columns().end(), [](const VColumn& column) {
        return !column.hidden && !column.personal && NamesALength(column);
      });
  if (length_named) return std::nullopt;
  return EdgesNamed(table, FirstYearName(), LastYearName());
}

}  // namespace

bool OwnConditionsNameOneRow(const Choices& choices, const VTable& table) {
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

namespace {

// True when the reading holds nothing beyond the row's conditions, and perhaps the count of rows
// that "how many years" reads before the years are known to be spans.
bool PlainReading(const Road& road) {
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  const bool counted_only = RowsCountedOnly(choices);
  return (choices.measures.empty() || counted_only) && choices.groupings.empty() &&
         OnlyConditionsChosen(road) && !out.wants_rank;
}

// The words that only say the row held its place ("serve", "play for", "in office", "with").
const RE2& HoldingWords() {
  static const RE2 kPattern(
      R"(\b(serve|served|serving|play|played|playing|coach|coached|coaching|work|worked|)"
      R"(working|stay|stayed|remain|remained|reign|reigned|rule|ruled|govern|governed|lead|led|)"
      R"(manage|managed|hold|held|last|lasted|been|be|active|office|power|service|charge|term|)"
      R"(tenure|career|stint|spell|for|use|used|open|operating|operation|was|were|is|are|has|had|)"
      R"(with|in|at|as|of|on|there|total|altogether|a|an|the|his|her|their|its|they|he|she)\b)");
  return kPattern;
}

// Takes the free words after `from` when each matches `words`; false, with nothing taken, when
// another word stays free, or when `needed` is given and no word matches it.
bool TakeWordsOf(Road& road, size_t from, const RE2& words, const RE2* needed = nullptr) {
  static const RE2 kWord(R"(([^\s,.?!;:"()]+))");
  std::vector<ByteSpan> kept;
  bool said = needed == nullptr;
  re2::StringPiece rest(road.lowered.data() + from, road.lowered.size() - from);
  re2::StringPiece word;
  while (RE2::FindAndConsume(&rest, kWord, &word)) {
    const size_t start = road.OffsetOf(word);
    if (!road.Free(start, start + word.size())) continue;
    if (!RE2::FullMatch(word, words)) return false;
    said = said || RE2::FullMatch(word, *needed);
    kept.push_back({start, start + word.size()});
  }
  if (!said) return false;
  for (const ByteSpan& span : kept) road.Take(span.start, span.end);
  return true;
}

// Takes the holding words left free; false, with nothing taken, when another word stays free.
bool TakeHoldingWords(Road& road, size_t from) { return TakeWordsOf(road, from, HoldingWords()); }

// "With the hawks", "a coach of the strikers": words after the holding preposition that stand
// inside the sampled cells of one other text column name the row's team or place; its start,
// end and column, or nullopt. The longest run of up to three words wins.
struct Holder {
  size_t start = 0;
  size_t end = 0;
  const VColumn* column = nullptr;
};

// True when the lower-case `words` stand in `cell` as whole words.
bool CellHoldsWords(std::string_view cell, std::string_view words) {
  static const RE2 kNonWord(R"([^a-z0-9]+)");
  std::string padded = StrCat(" ", Lower(cell), " ");
  RE2::GlobalReplace(&padded, kNonWord, " ");
  return padded.find(StrCat(" ", words, " ")) != std::string::npos;
}

// The one text column whose sampled cells end with `words` ("Atlanta Hawks" for "the hawks"), as
// a team's or a club's name ends, where every other column that holds them does so only within a
// sentence ("Wore a framed Hawks jersey", a note that mentions the team in passing); null
// otherwise, or when a column's name holds the words.
const VColumn* ColumnOfNamesEndingWith(const VTable& table, std::string_view words) {
  constexpr size_t kSentenceWords = 6;
  const std::string padded = StrCat(" ", words, " ");
  const auto names_it = [&](const VColumn& column) {
    return StrCat(" ", Words(column.name), " ").find(padded) != std::string::npos;
  };
  if (std::any_of(table.Columns().begin(), table.Columns().end(), names_it)) return nullptr;
  const std::string ending = StrCat(" ", words);
  const VColumn* ends = nullptr;
  for (const VColumn& column : table.Columns()) {
    if (column.hidden || column.personal || column.kind != "text") continue;
    bool ended = false;
    bool held_briefly = false;
    for (const std::string& cell : column.samples) {
      if (!CellHoldsWords(cell, words)) continue;
      ended = ended || Lower(TrimSpace(cell)).ends_with(ending);
      held_briefly = held_briefly || WordRuns(cell, false).size() < kSentenceWords;
    }
    if (ended) {
      if (ends != nullptr) return nullptr;
      ends = &column;
    } else if (held_briefly) {
      return nullptr;
    }
  }
  return ends;
}

std::optional<Holder> HolderSaid(const Road& road, const VTable& table, size_t from) {
  static const RE2 kAfterHolding(
      R"(\b(?:with|of|for|at)\s+the\s+([a-z0-9]{3,}(?:\s+[a-z0-9]{3,}){0,2})\b)");
  re2::StringPiece rest(road.lowered.data() + from, road.lowered.size() - from);
  re2::StringPiece run;
  while (RE2::FindAndConsume(&rest, kAfterHolding, &run)) {
    const size_t start = road.OffsetOf(run);
    std::string_view words(run.data(), run.size());
    while (!words.empty()) {
      const size_t end = start + words.size();
      const VColumn* column = road.Free(start, end) && !RE2::FullMatch(words, HoldingWords())
                                  ? OnlyColumnHolding(table, words)
                                  : nullptr;
      if (column == nullptr && road.Free(start, end) && !RE2::FullMatch(words, HoldingWords())) {
        column = ColumnOfNamesEndingWith(table, words);
      }
      const bool names_row =
          column != nullptr &&
          std::any_of(road.out.choices.filters.begin(), road.out.choices.filters.end(),
                      [&](const Filter& filter) { return filter.column == column->name; });
      if (column != nullptr && !names_row) return Holder{start, end, column};
      const size_t last_space = words.rfind(' ');
      words =
          last_space == std::string_view::npos ? std::string_view() : words.substr(0, last_space);
    }
  }
  return std::nullopt;
}

// Takes the holding words left free, keeping the rows of a team or place said among them
// (HolderSaid); false, with nothing taken or kept, when another word stays free.
bool TakeHoldingWordsOf(Road& road, const VTable& table, size_t from) {
  const std::optional<Holder> holder = HolderSaid(road, table, from);
  const Marks before = road.taken;
  if (holder) road.Take(holder->start, holder->end);
  if (!TakeHoldingWords(road, from)) {
    road.taken = before;
    return false;
  }
  if (holder) KeepRowsHolding(road, *holder->column, holder->start, holder->end);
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

// The unit a question of how long a row held its place asks its figure in: none for "how long",
// years for "how many years" and "the number of years", days for "the number of days".
enum class HeldUnit { kAny, kYears, kDays };

// True when the cells of a column of lengths held are counts of `unit` alone: a number column
// whose cells carry the unit's word ("996 days"), or whose name says it ("Days in office"). A
// text column of mixed lengths ("3 years, 41 days") gives neither count.
bool LengthCountsUnit(const VColumn& column, HeldUnit unit) {
  if (unit == HeldUnit::kAny) return true;
  static const RE2 kDays(R"(\bdays?\b)");
  static const RE2 kYears(R"(\byears?\b)");
  if (column.kind != "number") return false;
  const RE2& word = unit == HeldUnit::kDays ? kDays : kYears;
  const std::string carried = column.text_number.value_or("");
  return carried.empty() ? RE2::PartialMatch(Words(column.name), word)
                         : RE2::FullMatch(carried, word);
}

// "How long did X serve" over a table that holds the length itself: its cell of the row named,
// as written ("996 days"); "the number of days X served" only where the cells count days. The
// count of rows that "the number of days" read first gives way to the cell. The look-up that
// follows decides whether the row is certain.
void ShowLengthHeld(Road& road, const VTable& table, re2::StringPiece opening, HeldUnit unit) {
  static const RE2 kHowLong(R"(^\s*how\s+long\b)");
  const VColumn* length = LengthHeldColumn(table);
  const bool counted_before = unit != HeldUnit::kAny && road.out.choices.measures.size() == 1 &&
                              road.out.choices.measures.front().agg == "count";
  if (length == nullptr || (!road.out.choices.measures.empty() && !counted_before) ||
      (unit == HeldUnit::kAny && !RE2::PartialMatch(road.lowered, kHowLong)) ||
      !LengthCountsUnit(*length, unit) || !road.noun_columns.empty()) {
    return;
  }
  const size_t after = road.OffsetOf(opening) + opening.size();
  if (!TakeHoldingWordsOf(road, table, after)) return;
  road.Take(road.OffsetOf(opening), after);
  if (counted_before) {
    // The cell is the count asked: the count words are its unit, not a count of rows.
    road.out.choices.measures.clear();
    road.out.choices.output = "list";
    road.cell_asked = true;
  }
  road.noun_columns.push_back(length);
  road.out.hints.push_back(StrCat("“", road.question.substr(road.OffsetOf(opening), opening.size()),
                                  "” asks for the ", length->name, " of the row named"));
}

// The last edge's year less the first's, of the one row named; `said` is what asked for it.
void AskYearsBetween(Road& road, const YearEdges& edges, std::string_view said) {
  Choices& choices = road.out.choices;
  choices.measures = {Measure{.column = edges.last->name, .agg = "max", .from = "user"},
                      Measure{.column = edges.first->name, .agg = "max", .from = "user"}};
  for (Measure& measure : choices.measures) measure.name = measure.column;
  choices.output = "difference";
  choices.output_from = "user";
  road.out.hints.push_back(StrCat("“", said, "” asks for ", edges.last->name, " less ",
                                  edges.first->name, " of the row named"));
}

// The table's one text column whose cells each hold a span of years ("1954–1965"), else its one
// column too varied to sample that is named as such spans ("Years with franchise"); null when
// none or several do.
const VColumn* OneYearSpanColumn(const VTable& table) {
  const VColumn* sampled = OnlyColumnWhere(
      table, [](const VColumn& column) { return PairKindOf(column) == PairKind::kYears; });
  if (sampled != nullptr) return sampled;
  return OnlyColumnWhere(table, [](const VColumn& column) { return NamedYearSpans(column); });
}

// "How long was X with the hawks" over a column of spans: the last year less the first of the
// row named's cell.
void ReadSpanHeld(Road& road, const VTable& table, re2::StringPiece opening, const VColumn& span) {
  const size_t after = road.OffsetOf(opening) + opening.size();
  if (!TakeHoldingWordsOf(road, table, after)) return;
  road.Take(road.OffsetOf(opening), after);
  // The figure is worked out of the cell, so its name says how: "1954–1965" is 11 years.
  road.out.choices.measures = {Measure{.name = StrCat("Last year less first year of ", span.chat),
                                       .column = span.name,
                                       .agg = "max",
                                       .pair = "span",
                                       .from = "user"}};
  road.out.hints.push_back(StrCat("“", road.question.substr(road.OffsetOf(opening), opening.size()),
                                  "” asks for the years between the two of ", span.name,
                                  " of the row named"));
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

namespace {

// "How long did", "how many years was": the opening of a question of how long a row lasted.
const RE2& HeldOpening() {
  static const RE2 kPattern(
      R"(^\s*((?:for\s+)?how\s+(?:long|many\s+(?:years|days))\s+(?:did|does|do|has|had|have|was|were|is)\b))");
  return kPattern;
}

// "What is the number of days that X served", "the total number of years X was in office": the
// same question asked of a count of days or years, and the unit it names.
const RE2& NumberHeldOpening() {
  static const RE2 kPattern(
      R"(^\s*((?:what\s+(?:is|was|were|are)\s+)?the\s+(?:total\s+)?(?:number\s+of\s+)?)"
      R"((years|days)(?:\s+that)?)\b)");
  return kPattern;
}

// The opening of a question of how long a row held its place, and the unit it asks in; false
// when the question opens otherwise. "The years" with no number or total before it is no count.
bool HeldOpeningOf(const Road& road, re2::StringPiece& opening, HeldUnit& unit) {
  static const RE2 kCounted(R"(\b(?:number|total)\b)");
  static const RE2 kMany(R"(\bmany\s+(years|days)\b)");
  re2::StringPiece said_unit;
  if (RE2::PartialMatch(road.lowered, HeldOpening(), &opening)) {
    unit = !RE2::PartialMatch(opening, kMany, &said_unit) ? HeldUnit::kAny
           : said_unit == "days"                          ? HeldUnit::kDays
                                                          : HeldUnit::kYears;
    return true;
  }
  if (!RE2::PartialMatch(road.lowered, NumberHeldOpening(), &opening, &said_unit) ||
      !RE2::PartialMatch(opening, kCounted)) {
    return false;
  }
  unit = said_unit == "days" ? HeldUnit::kDays : HeldUnit::kYears;
  return true;
}

// The table's plain time column when it holds each season (or year) on a row of its own: the
// rows are then seasons, and a count of them is how many seasons; null otherwise.
const VColumn* OneSeasonEachRow(const VTable& table) {
  const VColumn* time = PlainTimeColumn(table);
  if (time == nullptr || table.rows <= 0 || time->filled != table.rows) return nullptr;
  if (time->kind == "number") {
    return Words(time->name) == "year" && SamplesAreYears(time->samples) &&
                   time->distinct == table.rows
               ? time
               : nullptr;
  }
  return time->kind == "text" && Words(time->name) == "season" && EachOnItsOwnRow(table, *time)
             ? time
             : nullptr;
}

// True when the question's own conditions keep rows by text values said, each of one column, and
// the reading holds nothing else but groupings those values keep to one value. A score or a
// span of years ("4-4") is what a season came to, not a post or a side held over seasons.
bool KeptByTextValues(const Road& road, const VTable& table, const VColumn& time) {
  const Choices& choices = road.out.choices;
  if (choices.filters.empty() || !choices.measures.empty() || road.out.wants_rank ||
      !OnlyConditionsChosen(road) || !road.noun_columns.empty() ||
      !road.identifiers_named.empty()) {
    return false;
  }
  const bool kept_groupings = std::all_of(
      choices.groupings.begin(), choices.groupings.end(),
      [&](const Grouping& grouping) { return GroupingKeptToOneValue(choices, grouping); });
  return kept_groupings &&
         std::all_of(choices.filters.begin(), choices.filters.end(), [&](const Filter& filter) {
           const VColumn* column = table.Column(filter.column);
           return filter.from == "user" && filter.op == "=" && filter.values.size() == 1 &&
                  filter.values.front().is_string() && column != nullptr &&
                  column->kind == "text" && column != &time &&
                  PairKindOf(*column) == PairKind::kNone;
         });
}

// "How long did he play for NK Zagreb" over a career kept one season a row: the seasons the
// conditions keep, counted. Only where no column holds the edges, the spans or the lengths
// themselves, which would answer in their own way.
void ReadSeasonsHeld(Road& road, const VTable& table, re2::StringPiece opening) {
  static const RE2 kHowLong(R"(^\s*how\s+long\b)");
  const VColumn* time = OneSeasonEachRow(table);
  if (time == nullptr || !RE2::PartialMatch(road.lowered, kHowLong) ||
      !KeptByTextValues(road, table, *time) || EdgesOf(table) ||
      LengthHeldColumn(table) != nullptr) {
    return;
  }
  if (const VColumn* span = OneYearSpanColumn(table); span != nullptr && span != time) return;
  const size_t after = road.OffsetOf(opening) + opening.size();
  if (!TakeHoldingWordsOf(road, table, after)) return;
  road.Take(road.OffsetOf(opening), after);
  Choices& choices = road.out.choices;
  choices.groupings.clear();
  road.out.group_at.clear();
  const bool seasons = Words(time->name) == "season";
  choices.measures = {Measure{.name = seasons ? "Number of seasons" : "Number of years",
                              .column = "*",
                              .agg = "count",
                              .from = "user"}};
  choices.output = "number";
  choices.output_from = "user";
  road.out.hints.push_back(StrCat("“", road.question.substr(road.OffsetOf(opening), opening.size()),
                                  "” counts the ", seasons ? "seasons" : "years",
                                  " of the rows kept, one ", time->name, " a row"));
}

}  // namespace

void ReadYearsHeld(Road& road, const VTable* table) {
  re2::StringPiece opening;
  HeldUnit unit = HeldUnit::kAny;
  if (table == nullptr || !HeldOpeningOf(road, opening, unit)) return;
  if (unit == HeldUnit::kAny && !OwnConditionsNameOneRow(road.out.choices, *table)) {
    ReadSeasonsHeld(road, *table, opening);
    return;
  }
  // "How many years did he play for Inter" over a column headed Years of spans ("2005–2009")
  // read the count of its different cells; the years asked are the span of the row's cell.
  std::vector<Measure>& measures = road.out.choices.measures;
  const std::vector<Measure> read_before = measures;
  const VColumn* span = OneYearSpanColumn(*table);
  const bool span_counted = unit == HeldUnit::kYears && span != nullptr && measures.size() == 1 &&
                            measures.front().agg == "count_distinct" &&
                            EqualFold(measures.front().column, span->name);
  if (span_counted) measures.clear();
  // Days are counted only by a column that holds them; the edges and spans are of years.
  const std::optional<YearEdges> edges = unit == HeldUnit::kDays ? std::nullopt : EdgesOf(*table);
  const bool spans_held =
      !edges && LengthHeldColumn(*table) == nullptr && unit != HeldUnit::kDays && span != nullptr;
  if (!PlainReading(road) || !OwnConditionsNameOneRow(road.out.choices, *table) ||
      (span_counted && !spans_held)) {
    measures = read_before;
    return;
  }
  if (spans_held) {
    ReadSpanHeld(road, *table, opening, *span);
    if (measures.empty()) measures = read_before;
    return;
  }
  if (!edges) {
    ShowLengthHeld(road, *table, opening, unit);
    return;
  }
  const size_t after = road.OffsetOf(opening) + opening.size();
  if (!TakeHoldingWordsOf(road, *table, after)) return;
  road.Take(road.OffsetOf(opening), after);
  AskYearsBetween(road, *edges, road.question.substr(road.OffsetOf(opening), opening.size()));
}

namespace {

// A column of the age each row reached ("Age", "Age at death", "Lifespan").
const RE2& AgeReachedName() {
  static const RE2 kPattern(R"(^(?:age|age\s+at\s+death|lifespan|life\s+span)$)");
  return kPattern;
}

// True when a column's name says the rows' deaths ("Died", "Date of death"): an age beside it is
// the age each reached, not the age today.
bool HasDeathColumn(const VTable& table) {
  static const RE2 kDeath(R"(\b(?:died|death|deceased)\b)");
  return std::any_of(table.Columns().begin(), table.Columns().end(), [](const VColumn& column) {
    return !column.hidden && RE2::PartialMatch(Words(column.name), kDeath);
  });
}

// The table's one year column of births and one of deaths, each a year on every row; nullopt
// otherwise.
std::optional<YearEdges> LifeEdgesOf(const VTable& table) {
  static const RE2 kBorn(R"(^(?:(?:year|date)\s+of\s+)?(?:born|birth)(?:\s+year)?$)");
  static const RE2 kDied(R"(^(?:(?:year|date)\s+of\s+)?(?:died|death)(?:\s+year)?$)");
  return EdgesNamed(table, kBorn, kDied);
}

}  // namespace

void ReadYearsLived(Road& road, const VTable* table) {
  static const RE2 kLiving(
      R"(live|lived|alive|life|for|a|an|the|his|her|their|he|she|they|in|all|total|altogether)");
  static const RE2 kLived(R"(live|lived|alive)");
  re2::StringPiece opening;
  static const RE2 kDays(R"(\bdays\b)");
  if (table == nullptr || !RE2::PartialMatch(road.lowered, HeldOpening(), &opening) ||
      RE2::PartialMatch(opening, kDays) || !PlainReading(road) ||
      !OwnConditionsNameOneRow(road.out.choices, *table) || !road.noun_columns.empty()) {
    return;
  }
  const VColumn* age = HasDeathColumn(*table) ? OneColumnNamed(*table, AgeReachedName()) : nullptr;
  const std::optional<YearEdges> edges = age == nullptr ? LifeEdgesOf(*table) : std::nullopt;
  const size_t after = road.OffsetOf(opening) + opening.size();
  if ((age == nullptr && !edges) || !road.Free(road.OffsetOf(opening), after) ||
      !TakeWordsOf(road, after, kLiving, &kLived)) {
    return;
  }
  road.Take(road.OffsetOf(opening), after);
  const std::string said(road.question.substr(road.OffsetOf(opening), opening.size()));
  if (age != nullptr) {
    // The age is shown as written ("76 years, 162 days"): it says more than the years between.
    road.noun_columns.push_back(age);
    road.out.hints.push_back(StrCat("“", said, "” asks for the ", age->name, " of the row named"));
    return;
  }
  AskYearsBetween(road, *edges, said);
}

}  // namespace ks::answer::internal
