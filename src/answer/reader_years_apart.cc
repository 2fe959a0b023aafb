// How long after one named row's event another's came, over the table's one column of years:
// "how long after A opened did B open", "how many years before B was founded was A founded". The
// answer is the gap between the two rows' years, in years. Only where the two rows are named by
// cells that each stand on one row, the table has one year column, every verb said is the event
// that column is named for (any event for a column named only "Year"), and no other word is left.
// "The difference in years between A and B" and "how many years apart were A and B" ask the same
// gap with no way about it.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/reader_road.h"
#include "answer/reader_standings.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// Letters a verb and a column name must share at their start to name one event ("opened" and
// "Opening", "founded" and "Foundation").
constexpr size_t kStemLetters = 4;

const RE2& EventVerb() {
  static const RE2 kPattern(
      R"((open|opened|found|founded|establish|established|start|started|begin|began|begun|)"
      R"(join|joined|build|built|release|released|launch|launched|form|formed|introduce|)"
      R"(introduced|debut|debuted|elect|elected|create|created|complete|completed))");
  return kPattern;
}

// True when nothing but the two rows, and perhaps a grouping by the year column itself (its
// event verb read as the column), was read.
bool PlainReading(const Road& road, const VColumn& year) {
  const Choices& choices = road.out.choices;
  const bool counted_only = choices.measures.size() == 1 &&
                            choices.measures.front().agg == "count" &&
                            choices.measures.front().column == "*";
  const bool grouped_by_year =
      choices.groupings.size() == 1 && choices.groupings.front().column == year.name;
  return (choices.measures.empty() || counted_only) &&
         (choices.groupings.empty() || grouped_by_year) && OnlyConditionsChosen(road);
}

// True when `verb` names the event of the year column: a column named only as the year takes
// any event, another must share the verb's first letters.
bool VerbOfColumn(std::string_view verb, const VColumn& year) {
  const std::string words = Words(year.name);
  // A number column named only as a date holds each row's year of whatever event it keeps.
  if (words == "year" || words == "yr" || words == "date") return true;
  if (verb.size() < kStemLetters) return false;
  const std::string_view stem = verb.substr(0, kStemLetters);
  for (size_t start = 0; start < words.size();) {
    const size_t space = std::min(words.find(' ', start), words.size());
    if (std::string_view(words).substr(start, space - start).starts_with(stem)) return true;
    start = space + 1;
  }
  return false;
}

// Takes the free words after the opening when each is an event verb of the year column or a
// word that only joins the clauses; false, with nothing taken, otherwise or when no verb is said
// and `verb_needed`.
bool TakeEventWords(Road& road, size_t from, const VColumn& year, bool verb_needed = true) {
  static const RE2 kWord(R"(([^\s,.?!;:"()]+))");
  static const RE2 kJoining(R"(did|does|do|was|were|is|are|had|has|have|been|the|a|an|first|than)");
  std::vector<ByteSpan> spans;
  bool verb_said = false;
  re2::StringPiece rest(road.lowered.data() + from, road.lowered.size() - from);
  re2::StringPiece word;
  while (RE2::FindAndConsume(&rest, kWord, &word)) {
    const size_t start = road.OffsetOf(word);
    const std::string_view text(word.data(), word.size());
    if (RE2::FullMatch(word, EventVerb())) {
      if (!VerbOfColumn(text, year)) return false;
      verb_said = true;
    } else if (!road.Free(start, start + word.size())) {
      continue;
    } else if (!RE2::FullMatch(word, kJoining)) {
      return false;
    }
    spans.push_back({start, start + word.size()});
  }
  if (!verb_said && verb_needed) return false;
  for (const ByteSpan& span : spans) road.Take(span.start, span.end);
  return true;
}

// Reads the gap between the years of the two rows of `names`, as `opening` asked it.
void ReadYearsBetween(Road& road, const VColumn& year, const std::string& names,
                      re2::StringPiece opening) {
  Choices& choices = road.out.choices;
  choices.groupings = {Grouping{.column = names, .from = "user"}};
  choices.measures = {
      Measure{.name = year.name, .column = year.name, .agg = "max", .from = "user"}};
  choices.output = "difference";
  choices.output_from = "user";
  road.out.wants_rank = false;
  road.two_rows_read = true;
  road.out.hints.push_back(StrCat("“", road.question.substr(road.OffsetOf(opening), opening.size()),
                                  "” asks for the years between the ", year.name,
                                  " of the two values of ", names));
}

}  // namespace

const Filter* TwoRowsNamed(const Choices& choices, const VTable& table) {
  const Filter* pair = nullptr;
  for (const Filter& filter : choices.filters) {
    if (filter.from != "user") continue;
    const VColumn* column = table.Column(filter.column);
    if (pair != nullptr || filter.op != "in" || filter.values.size() != 2 || column == nullptr ||
        !filter.values[0].is_string() || !filter.values[1].is_string() ||
        !EachOnItsOwnRow(table, *column)) {
      return nullptr;
    }
    pair = &filter;
  }
  return pair;
}

void ReadYearsApart(Road& road, const VTable* table) {
  static const RE2 kOpening(R"(^\s*(how\s+(?:long|many\s+years)\s+(?:after|before))\b)");
  re2::StringPiece opening;
  if (table == nullptr || !RE2::PartialMatch(road.lowered, kOpening, &opening)) return;
  const VColumn* year = TimeColumn(*table);
  if (year == nullptr || year->kind != "number" || !PlainReading(road, *year)) return;
  Choices& choices = road.out.choices;
  const Filter* pair = TwoRowsNamed(choices, *table);
  if (pair == nullptr || pair->column == year->name) return;
  const size_t after = road.OffsetOf(opening) + opening.size();
  if (!TakeEventWords(road, after, *year)) return;
  road.Take(road.OffsetOf(opening), after);
  ReadYearsBetween(road, *year, pair->column, opening);
}

// "How long was A used before B was introduced", "how long was A open until B opened": the time
// the first row named lasted before the second's event, from the first's year to the second's.
// Only where "before" or "until" stands between the two rows said, every verb after it is the
// event the year column is named for, and the words around say no more than that the first row
// was in use or there; otherwise as ReadYearsApart.
void ReadYearsLastedBefore(Road& road, const VTable* table) {
  static const RE2 kOpening(R"(^\s*(how\s+long)\s+(?:was|were|did|had|has)\b)");
  static const RE2 kBefore(R"(\b(before|until|till)\b)");
  static const RE2 kLasting(
      R"(used|use|in|for|service|around|there|open|active|operating|operated|running|run|exist|)"
      R"(existed|existing|last|lasted)");
  re2::StringPiece opening;
  if (table == nullptr || !RE2::PartialMatch(road.lowered, kOpening, &opening)) return;
  const VColumn* year = TimeColumn(*table);
  if (year == nullptr || year->kind != "number" || !PlainReading(road, *year)) return;
  const Filter* pair = TwoRowsNamed(road.out.choices, *table);
  if (pair == nullptr || pair->column == year->name) return;
  const size_t first_at = road.lowered.find(AsciiLower(pair->values[0].get<std::string>()));
  const size_t second_at = road.lowered.find(AsciiLower(pair->values[1].get<std::string>()));
  re2::StringPiece before;
  re2::StringPiece rest(road.lowered);
  if (first_at == std::string::npos || second_at == std::string::npos ||
      !RE2::PartialMatch(rest, kBefore, &before)) {
    return;
  }
  const size_t before_at = road.OffsetOf(before);
  if (!road.Free(before_at, before_at + before.size()) ||
      !(std::min(first_at, second_at) < before_at && before_at < std::max(first_at, second_at))) {
    return;
  }
  // The event verb belongs to the row after "before": the first row's own words only say it
  // lasted, so a verb of another event there ("how long was A sold before B opened") is not read.
  const size_t after = road.OffsetOf(opening) + opening.size();
  const Marks taken = road.taken;
  road.Take(before_at, before_at + before.size());
  static const RE2 kWord(R"(([^\s,.?!;:"()]+))");
  static const RE2 kArticle(R"(was|were|did|had|has|been|the|a|an)");
  re2::StringPiece clause(road.lowered.data() + after, before_at - after);
  re2::StringPiece word;
  std::vector<ByteSpan> lasting;
  while (RE2::FindAndConsume(&clause, kWord, &word)) {
    const size_t start = road.OffsetOf(word);
    if (!road.Free(start, start + word.size())) continue;
    if (!RE2::FullMatch(word, kLasting) && !RE2::FullMatch(word, kArticle)) {
      road.taken = taken;
      return;
    }
    lasting.push_back({start, start + word.size()});
  }
  for (const ByteSpan& span : lasting) road.Take(span.start, span.end);
  if (!TakeEventWords(road, before_at + before.size(), *year)) {
    road.taken = taken;
    return;
  }
  road.Take(road.OffsetOf(opening), after);
  ReadYearsBetween(road, *year, pair->column, opening);
}

// "How much older is A than B", "how many years earlier did A open than B": the years between
// the two rows' years, the way the word says. Older and earlier ask how far the first named is
// before the second (the second's year less the first's), newer, younger and later how far after.
// Only over a table of years with no age column ("older" would ask about the age), with the two
// rows named as ReadYearsApart names them, in the order written.
void ReadYearsOlder(Road& road, const VTable* table) {
  static const RE2 kOpening(
      R"(^\s*(how\s+(?:much|many\s+years)\s+(older|newer|younger|earlier|later))\s+)"
      R"((?:is|was|are|were|did|does|do)\b.*\bthan\b)");
  re2::StringPiece opening, way;
  if (table == nullptr || !RE2::PartialMatch(road.lowered, kOpening, &opening, &way)) return;
  const VColumn* year = TimeColumn(*table);
  if (year == nullptr || year->kind != "number" || HasAgeFigure(*table) ||
      !PlainReading(road, *year)) {
    return;
  }
  Choices& choices = road.out.choices;
  const Filter* pair = TwoRowsNamed(choices, *table);
  if (pair == nullptr || pair->column == year->name) return;
  const size_t first_at = road.lowered.find(AsciiLower(pair->values[0].get<std::string>()));
  const size_t second_at = road.lowered.find(AsciiLower(pair->values[1].get<std::string>()));
  if (first_at == std::string::npos || second_at == std::string::npos || first_at == second_at) {
    return;
  }
  const size_t after = road.OffsetOf(opening) + opening.size();
  if (!TakeEventWords(road, after, *year, false)) return;
  road.Take(road.OffsetOf(opening), after);
  Filter& named = *std::find(choices.filters.begin(), choices.filters.end(), *pair);
  if (second_at < first_at) std::swap(named.values[0], named.values[1]);
  const bool before = way == "older" || way == "earlier";
  ReadYearsBetween(road, *year, named.column, opening);
  // A bottom sets the second named less the first, a top the first less the second.
  choices.top = Top{.n = 1, .asc = before, .from = "user"};
}

void ReadYearsBetweenNamed(Road& road, const VTable* table) {
  static const RE2 kOpening(
      R"(^\s*((?:(?:what\s+(?:is|was)|what['\x{2019}]s)\s+)?(?:the\s+)?(?:(?:difference|gap)\s+)"
      R"(in\s+years|years?\s+(?:difference|gap))|how\s+many\s+years\s+)"
      R"((?:(?:were|are)\s+there\s+|passed\s+|elapsed\s+)?(?:between|separated?))\b)");
  static const RE2 kApart(R"(^\s*(how\s+many\s+years\s+apart\s+(?:were|are|was|is))\b)");
  static const RE2 kJoining(R"(\b(between|and)\b)");
  re2::StringPiece opening;
  if (table == nullptr || (!RE2::PartialMatch(road.lowered, kOpening, &opening) &&
                           !RE2::PartialMatch(road.lowered, kApart, &opening))) {
    return;
  }
  const VColumn* year = TimeColumn(*table);
  if (year == nullptr || year->kind != "number" || !YearNumber(*year) ||
      !PlainReading(road, *year)) {
    return;
  }
  Choices& choices = road.out.choices;
  const Filter* pair = TwoRowsNamed(choices, *table);
  if (pair == nullptr || pair->column == year->name) return;
  const size_t after = road.OffsetOf(opening) + opening.size();
  const auto taken_before = road.taken;
  TakeFreeMatches(road, kJoining);
  if (!TakeEventWords(road, after, *year, false)) {
    road.taken = taken_before;
    return;
  }
  road.Take(road.OffsetOf(opening), after);
  ReadYearsBetween(road, *year, pair->column, opening);
}

}  // namespace ks::answer::internal
