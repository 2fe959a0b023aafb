// Verbs that only say how the rows came about: "orders placed in 2013", "orders going to France",
// "which city received the most orders", "the total quantity ordered", "which exchange is LGNS
// traded on". Right after the rows' noun, right after the figure measured, or between what is
// ranked and the most of the rows, such a verb says nothing the reading does not already hold, so
// it is let go there and nowhere else. One list holds them all, so that a verb is added once.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The verbs of how rows of orders, sales or shipments came about, in the forms people ask them.
constexpr std::string_view kEventVerbs =
    "placed|made|received|ordered|sold|given|taken|took|going\\s+to|shipped\\s+to|sent\\s+to|"
    "delivered\\s+to|come\\s+from|comes\\s+from|came\\s+from";

// Verbs that close a question after the value asked about: "which exchange is LGNS traded on",
// "how many countries do our customers come from".
constexpr std::string_view kClosingVerbs =
    "traded\\s+on|listed\\s+on|come\\s+from|comes\\s+from|came\\s+from|based\\s+in|located\\s+in";

// True when the table records events: a date says when each row came about. A catalogue of
// products has no such date, and "products sold" there are not its rows.
bool RecordsEvents(const VTable& table) { return !table.DateColumns().empty(); }

// True when the byte at `at` was taken by a term, a value or a period.
bool TakenAt(const Road& road, size_t at) {
  return at < road.taken.size() && !road.Free(at, at + 1);
}

// "orders were placed in 2013", "orders going to France", "how many products were sold": the
// verb right after the rows' noun, past a form of "be", followed by what the reading took or by
// the end of the question.
void TakeVerbAfterRowNoun(Road& road, const VTable& table) {
  static const RE2 kAfterNoun(StrCat(
      R"(^\s+(?:(?:were|was|are|is|being|been|have\s+been|has\s+been|had\s+been|got)\s+)?()",
      kEventVerbs, R"()\b(\s+(?:in|on|during|at|for|by|from|to|between)\b)?\s*)"));
  if (!RecordsEvents(table)) return;
  for (const auto& [start, end] : road.row_nouns) {
    if (end > road.lowered.size()) continue;
    re2::StringPiece verb, link;
    const re2::StringPiece after(road.lowered.data() + end, road.lowered.size() - end);
    if (!RE2::PartialMatch(after, kAfterNoun, &verb, &link)) continue;
    const size_t verb_at = road.OffsetOf(verb);
    size_t next = verb_at + verb.size() + link.size();
    while (next < road.lowered.size() && road.lowered[next] == ' ') ++next;
    const bool closes = road.lowered.find_first_not_of(" ?.!", next) == std::string::npos;
    if (!closes && !TakenAt(road, next)) continue;
    if (road.Free(verb_at, verb_at + verb.size())) road.Take(verb_at, verb_at + verb.size());
  }
}

// "how many different products were sold?": the verb closing a count of the rows or of a column's
// different values, past a form of "be" right after what the reading took.
void TakeVerbClosingCount(Road& road, const VTable& table) {
  static const RE2 kClosing(StrCat(R"(\s(?:were|was|are|is|been|got)\s+()", kEventVerbs,
                                   R"()\s*[?.!]*\s*$)"));
  const Choices& choices = road.out.choices;
  const bool counted = choices.measures.size() == 1 && choices.groupings.empty() &&
                       (choices.measures.front().agg == "count_distinct" ||
                        (choices.measures.front().agg == "count" &&
                         choices.measures.front().column == "*"));
  re2::StringPiece verb;
  if (!counted || !RecordsEvents(table) || !RE2::PartialMatch(road.lowered, kClosing, &verb)) {
    return;
  }
  const size_t at = road.OffsetOf(verb);
  // The word before the form of "be" was read: the rows' noun or the column counted.
  const size_t be = road.lowered.rfind(' ', at - 2);
  if (be == std::string::npos || be == 0 || road.Free(be - 1, be)) return;
  if (road.Free(at, at + verb.size())) road.Take(at, at + verb.size());
}

// "the total quantity ordered", "the biggest discount given": the verb right after a figure the
// reading measures.
void TakeVerbAfterFigure(Road& road) {
  static const RE2 kAfterFigure(StrCat(R"(^\s+()", kEventVerbs, R"()\b)"));
  const Choices& choices = road.out.choices;
  for (const Road::Figure& figure : road.figures) {
    const bool measured =
        std::any_of(choices.measures.begin(), choices.measures.end(),
                    [&](const Measure& measure) { return measure.column == figure.column; });
    if (!measured || figure.end > road.lowered.size()) continue;
    re2::StringPiece verb;
    const re2::StringPiece after(road.lowered.data() + figure.end,
                                 road.lowered.size() - figure.end);
    if (!RE2::PartialMatch(after, kAfterFigure, &verb)) continue;
    const size_t start = road.OffsetOf(verb);
    if (road.Free(start, start + verb.size())) road.Take(start, start + verb.size());
  }
}

// "which city received the most orders": one grouping ranked by the count of the rows, the verb
// right before the most (or fewest) of the rows' noun.
void TakeVerbBeforeRankedRows(Road& road, const VTable& table) {
  static const RE2 kBeforeMost(StrCat(R"(\b()", kEventVerbs,
                                      R"()\s+(?:the\s+)?(?:most|fewest|least|highest\s+number\s+of|)",
                                      R"(largest\s+number\s+of)\s+$)"));
  const Choices& choices = road.out.choices;
  const bool rows_ranked = choices.groupings.size() == 1 && choices.measures.size() == 1 &&
                           choices.measures.front().column == "*" &&
                           choices.measures.front().agg == "count" && road.out.wants_rank;
  if (!rows_ranked || !RecordsEvents(table)) return;
  for (const auto& [start, end] : road.row_nouns) {
    re2::StringPiece verb;
    if (!RE2::PartialMatch(re2::StringPiece(road.lowered.data(), start), kBeforeMost, &verb)) {
      continue;
    }
    const size_t at = road.OffsetOf(verb);
    if (road.Free(at, at + verb.size())) road.Take(at, at + verb.size());
  }
}

// True when the reading asks for one column of the rows a value picks, or counts a column's
// different values: the closing verb then says how the rows stand to that column.
bool AsksForAColumn(const Choices& choices) {
  const bool distinct_count = choices.measures.size() == 1 &&
                              choices.measures.front().agg == "count_distinct" &&
                              choices.groupings.empty();
  const bool column_shown = choices.measures.empty() &&
                            (choices.columns.size() + choices.groupings.size()) == 1;
  return distinct_count || column_shown;
}

// "which exchange is LGNS traded on?", "how many countries do our customers come from?": the
// verb ends the question right after what the reading took (a value or the rows' noun).
void TakeClosingVerb(Road& road) {
  static const RE2 kClosing(StrCat(R"(\s()", kClosingVerbs, R"()\s*[?.!]*\s*$)"));
  re2::StringPiece verb;
  if (!AsksForAColumn(road.out.choices) || !RE2::PartialMatch(road.lowered, kClosing, &verb)) {
    return;
  }
  const size_t at = road.OffsetOf(verb);
  // The word right before, past "do our", must be part of what was read.
  size_t before = at;
  while (before > 0 && road.lowered[before - 1] == ' ') --before;
  if (before == 0 || road.Free(before - 1, before)) return;
  if (road.Free(at, at + verb.size())) road.Take(at, at + verb.size());
}

// "for periods ending in 2014" over a date named for a period's end ("Period Ending"): the verb
// names that date, which the period is read on.
void TakeEndingBeforePeriod(Road& road, const VTable& table) {
  static const RE2 kEnding(R"(\b(ending|ended)\s+(?:(?:in|on|during)\s+)?$)");
  static const RE2 kEndDate(R"(\b(?:ending|ended|end)\b)");
  const std::vector<const VColumn*> dates = table.DateColumns();
  const bool end_dated = std::any_of(dates.begin(), dates.end(), [](const VColumn* column) {
    return RE2::PartialMatch(Words(column->name), kEndDate);
  });
  if (!end_dated) return;
  for (const Found& found : road.out.periods) {
    if (found.as_of || !found.period || found.at > road.lowered.size()) continue;
    re2::StringPiece verb;
    if (!RE2::PartialMatch(re2::StringPiece(road.lowered.data(), found.at), kEnding, &verb)) {
      continue;
    }
    const size_t at = road.OffsetOf(verb);
    if (road.Free(at, at + verb.size())) road.Take(at, at + verb.size());
  }
}

}  // namespace

void ReadEventWords(Road& road, const VTable* table) {
  if (table == nullptr) return;
  TakeVerbAfterRowNoun(road, *table);
  TakeVerbClosingCount(road, *table);
  TakeVerbAfterFigure(road);
  TakeVerbBeforeRankedRows(road, *table);
  TakeClosingVerb(road);
  TakeEndingBeforePeriod(road, *table);
}

}  // namespace ks::answer::internal
