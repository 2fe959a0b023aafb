// A table of honours gives each edition a row and each thing won a column of its own ("Class A",
// "Class AA", ... of school champions by year; "Gold", "Silver", "Bronze" of medallists by
// year): the column said after "won" is the one that names who won it, and each row is one
// win. "How many times has X won Class AAAA" counts X's rows in that column, and "which school
// has won the most in the Class AAAAA category" counts the rows of each of its values. A column
// is read so only where the question names it right after the verb, the table has one row to
// each edition and no column of outcomes, and the column's cells name who won without marks
// ("X*", "X (2)") that would split one winner's rows. A list of medallists likewise holds one
// medal won to a row: "who won gold on July 7" is who had it.
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "answer/reader_winners.h"
#include "answer/reader_won.h"
#include "answer/time_rows.h"
#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The nouns that may follow the column's name and say only what kind of thing it is, or what
// its winners took ("the Class AAAAA category", "Class AAAA titles", "gold medals").
const RE2& KindAfterColumn() {
  static const RE2 kKind(
      R"(^\s+(categor(?:y|ies)|class(?:es)?|divisions?|events?|sections?|titles?|championships?|)"
      R"(crowns?|medals?|cups?|trophy|trophies|awards?|prizes?)\b)");
  return kKind;
}

// The column that orders the editions: the time column, else years written as text ("1994-95");
// null when neither holds one filled value to each row.
const VColumn* EditionColumn(const VTable& table) {
  for (const VColumn* column : {TimeColumn(table), YearsAsText(table)}) {
    if (column != nullptr && !column->hidden && OneRowEachTime(table, *column)) {
      return column;
    }
  }
  return nullptr;
}

// True when a cell ends with a mark or a bracketed aside ("Fredrikstad*", "Jim Godman (1)"): two
// cells of one winner may then differ, and a count of equal cells would miss some.
bool CarriesMarks(const VColumn& column) {
  static const RE2 kMarked(R"((?:[*†‡§#^]|\([^)]*\)|\[[^\]]*\])\s*$)");
  return std::ranges::any_of(
      column.samples, [](const std::string& cell) { return RE2::PartialMatch(cell, kMarked); });
}

// True when `column` names who won each edition of the thing it is headed for: the table's
// winner column, or a column of names in a table of one row to each edition with no column of
// outcomes, headed for no place, date, side beaten or note.
bool NamesWhoWon(const VTable& table, const VColumn& column) {
  static const RE2 kNotWon(
      R"(\b(?:runners?|runner\s+up|losers?|second|opponents?|finalists?|venues?|locations?|hosts?|)"
      R"(host\s+city|cit(?:y|ies)|sites?|stadiums?|grounds?|notes?|refs?|reports?|dates?|scores?|)"
      R"(results?|coach(?:es)?|managers?|captains?|mvp)\b)");
  if (column.kind != "text" || column.hidden || column.personal || CarriesMarks(column) ||
      RE2::PartialMatch(column.words, kNotWon)) {
    return false;
  }
  if (&column == WinnerColumn(table)) return true;
  const VColumn* edition = EditionColumn(table);
  return edition != nullptr && edition != &column && !HoldsOutcomes(table, column);
}

// Where the column's name is said right after `from` past "in", "of" and "the" (none of them
// read yet); nullopt when it is not.
std::optional<ByteSpan> NamedRightAfter(const Road& road, const VColumn& column, size_t from) {
  static const RE2 kJoin(R"(^\s+(?:(?:in|of)\s+)?(?:the\s+)?$)");
  for (const auto& [start, end] : WordIndex(road.lowered, column.words)) {
    if (start < from) continue;
    const std::string_view between = std::string_view(road.lowered).substr(from, start - from);
    if (RE2::FullMatch(between, kJoin) && road.Free(from, start)) return ByteSpan{start, end};
    return std::nullopt;
  }
  return std::nullopt;
}

// Takes what joins the verb to the column's name, and a noun of its kind said after it.
void TakeColumnWords(Road& road, size_t from, const ByteSpan& named) {
  road.Take(from, named.start);
  re2::StringPiece rest(road.lowered.data() + named.end, road.lowered.size() - named.end), kind;
  if (RE2::PartialMatch(rest, KindAfterColumn(), &kind)) road.TakeIfFree(kind);
}

// The one free form of `verb` (one capturing group) in the question; nullopt when none,
// several, or negated: a question that says the other way asks of losers, not winners.
std::optional<ByteSpan> OneFreeVerb(const Road& road, const RE2& verb) {
  static const RE2 kOtherWay(R"(\b(?:not|never|no|lose|loses|lost|losing)\b|n't\b)");
  if (RE2::PartialMatch(road.lowered, kOtherWay)) return std::nullopt;
  re2::StringPiece rest(road.lowered), said;
  std::optional<ByteSpan> found;
  while (RE2::FindAndConsume(&rest, verb, &said)) {
    if (found) return std::nullopt;
    found = road.SpanOf(said);
  }
  if (!found || !road.Free(found->start, found->end)) return std::nullopt;
  return found;
}

// The one free form of "win" in the question, as OneFreeVerb finds it.
std::optional<ByteSpan> OneFreeWinVerb(const Road& road) {
  static const RE2 kVerb(R"(\b(won|wins|win)\b)");
  return OneFreeVerb(road, kVerb);
}

// True when every sampled cell of the column is a medal ("Gold", "Silver", "Bronze"): a list of
// medallists, each row one medal its holder won.
bool HoldsMedals(const VColumn& column) {
  static const RE2 kMedal(R"((?i)^\s*(?:gold|silver|bronze)\s*$)");
  return column.kind == "text" && !column.hidden && column.samples.size() >= 2 &&
         std::ranges::all_of(column.samples,
                             [](const std::string& cell) { return RE2::FullMatch(cell, kMedal); });
}

}  // namespace

void TakeVerbOfNamedWinners(Road& road, const VTable* table) {
  if (table == nullptr) return;
  const Choices& choices = road.out.choices;
  if (!RowsCountedOnly(choices) || choices.groupings.size() > 1 || choices.top ||
      choices.row_place || choices.compare || !choices.columns.empty() || choices.having) {
    return;
  }

  const std::optional<ByteSpan> verb = OneFreeWinVerb(road);
  if (!verb) return;
  // The one value kept on the column said after the verb, said itself before the verb.
  const Filter* kept = nullptr;
  for (const Filter& filter : choices.filters) {
    const VColumn* column = table->Column(filter.column);
    if (column == nullptr || filter.from != "user") return;
    if (column->kind != "text") continue;
    if (kept != nullptr || filter.op != "=" || filter.values.size() != 1 ||
        !filter.values.front().is_string()) {
      return;
    }
    kept = &filter;
  }
  if (kept == nullptr) return;
  const VColumn* column = table->Column(kept->column);
  // A grouping by the kept column itself counts the one value's rows, as the count does.
  if (!choices.groupings.empty() && (!EqualFold(choices.groupings.front().column, column->name) ||
                                     !choices.groupings.front().grain.empty())) {
    return;
  }
  const std::optional<ByteSpan> named = NamedRightAfter(road, *column, verb->end);
  if (!named || !NamesWhoWon(*table, *column)) return;
  const std::string said = LowerKeepOffsets(BareCell(kept->values.front().get<std::string>()));
  const auto before_verb = [&](const std::pair<size_t, size_t>& at) {
    return at.second <= verb->start;
  };
  if (!std::ranges::any_of(WordIndex(road.lowered, said), before_verb)) return;
  road.Take(verb->start, verb->end);
  TakeColumnWords(road, verb->end, *named);
  road.out.hints.push_back(StrCat("each row is one win of its ", column->name));
}

void ReadMostWonOfNamedWinners(Road& road, const VTable* table) {
  static const RE2 kAsked(
      R"(^\s*(?:(?:which|what)\s+[\w'.-]+|who)\s+(?:(?:has|have|had)\s+)?(won)\s+)"
      R"((the\s+(most|fewest|least)(?:\s+times)?)\b)");
  if (table == nullptr) return;
  Choices& choices = road.out.choices;
  if (choices.groupings.size() != 1 || !choices.groupings.front().grain.empty() || !choices.top ||
      choices.top->n != 1 || choices.row_place || choices.compare || !choices.columns.empty() ||
      choices.having || (!choices.measures.empty() && !RowsCountedOnly(choices))) {
    return;
  }
  re2::StringPiece verb_said, most, end_word;
  if (!RE2::PartialMatch(road.lowered, kAsked, &verb_said, &most, &end_word) ||
      choices.top->asc != (end_word != "most")) {
    return;
  }
  const std::optional<ByteSpan> verb = OneFreeWinVerb(road);
  if (!verb || verb->start != road.OffsetOf(verb_said)) return;
  // "which school": the noun asked must be read already, as the rows or the column ranked.
  static const RE2 kNoun(R"(^\s*(?:which|what)\s+([\w'.-]+))");
  re2::StringPiece noun;
  if (RE2::PartialMatch(road.lowered, kNoun, &noun) && road.Free(noun)) {
    return;
  }
  const VColumn* column = table->Column(choices.groupings.front().column);
  const size_t most_end = road.OffsetOf(most) + most.size();
  if (column == nullptr) return;
  const std::optional<ByteSpan> named = NamedRightAfter(road, *column, most_end);
  if (!named || !NamesWhoWon(*table, *column)) return;
  // A condition on the ranked column sets some of its values apart, which another reading answers.
  for (const Filter& filter : choices.filters) {
    if (filter.from != "user" || EqualFold(filter.column, column->name)) return;
  }
  road.Take(verb->start, verb->end);
  road.TakeIfFree(most);
  TakeColumnWords(road, most_end, *named);
  choices.measures = {
      Measure{.name = "Number of wins", .column = "*", .agg = "count", .from = "user"}};
  choices.output = "ranking";
  road.out.hints.push_back(StrCat("each row is one win of its ", column->name, ", counted"));
}

void TakeVerbOfMedalWon(Road& road, const VTable* table) {
  static const RE2 kVerb(R"(\b(won|wins|win|received|receive|earned|earn)\b)");
  if (table == nullptr) return;
  const Choices& choices = road.out.choices;
  // The one medal the rows are kept to.
  const Filter* medal = nullptr;
  for (const Filter& filter : choices.filters) {
    const VColumn* column = table->Column(filter.column);
    if (column == nullptr || !HoldsMedals(*column)) continue;
    if (medal != nullptr || filter.from != "user" || filter.op != "=" ||
        filter.values.size() != 1 || !filter.values.front().is_string()) {
      return;
    }
    medal = &filter;
  }
  if (medal == nullptr) return;
  const std::optional<ByteSpan> verb = OneFreeVerb(road, kVerb);
  if (!verb) return;
  const std::string value = LowerKeepOffsets(medal->values.front().get<std::string>());
  if (WordIndex(road.lowered, value).empty()) return;
  road.Take(verb->start, verb->end);
  road.out.hints.push_back(StrCat("each row is one medal won, and “",
                                  road.question.substr(verb->start, verb->end - verb->start),
                                  "” says no more than ", medal->column, " does"));
}

}  // namespace ks::answer::internal
