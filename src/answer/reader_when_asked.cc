// "When was Ada Pike first elected", "when did Selby gain flagship status", "in what year did
// Selby gain flagship status", "Ada Pike was first elected in what year?": the question names the
// column of years (or dates) itself, and "when" asks for its cell on the rows the conditions pick.
// The column named wins over the table's own time column; a column that holds no years leaves
// "when" unread, so the question declines.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The opening "when did|was ..." or "(in) what|which year did|was ...", or the closing "in
// what|which year" of a statement ("X and Y were last elected in what year?"), which asks the
// same; `year` says which. A closing one follows a statement only: no word of asking opens it.
bool OpensAskingWhen(const Road& road, re2::StringPiece* opening, bool* year) {
  static const RE2 kOpening(
      R"(^\s*(when|(?:in\s+)?(?:what|which)\s+year)\s+(?:did|does|do|was|were|is|has|had)\b)");
  static const RE2 kClosing(R"(\s((?:in|during)\s+(?:what|which)\s+year)\s*[?.!]*\s*$)");
  static const RE2 kAsking(
      R"(^\s*(?:who|whom|whose|what|which|when|where|why|how|did|does|do|is|was|were|are|has|)"
      R"(have|had|can|name|list|tell|in|during|of)\b)");
  if (RE2::PartialMatch(road.lowered, kOpening, opening)) {
    *year = !opening->starts_with("when");
    return true;
  }
  if (RE2::PartialMatch(road.lowered, kAsking) ||
      !RE2::PartialMatch(road.lowered, kClosing, opening)) {
    return false;
  }
  *year = true;
  return true;
}

// True for a column whose cells say when: a date, a year number, or whole numbers whose
// samples are all years. Unsampled figures are not taken for years.
bool HoldsTimes(const VColumn& column) {
  if (column.hidden || column.personal) return false;
  if (column.kind == "date" || YearNumber(column)) return true;
  const std::string type = Lower(column.db_type);
  return column.kind == "number" && (type.empty() || Contains(type, "int")) &&
         !column.samples.empty() && SamplesAreYears(column.samples);
}

// True when nothing but the rows' conditions and at most one figure was read: no breakdown
// (beyond the grain of the opening "what year", checked by the caller), ranking, period or
// shortcut.
bool OnlyRowsAndOneFigure(const Road& road) {
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  return choices.measures.size() <= 1 &&
         (choices.measures.empty() || choices.measures.front().agg == "sum") &&
         choices.columns.empty() && !choices.top && !choices.row_place && !choices.period &&
         !choices.compare && choices.share_of.empty() && out.shortcut.empty() && !out.wants_rank &&
         !out.wants_share && !out.wants_change && !road.row_order_asked &&
         road.identifiers_named.empty() && road.noun_columns.empty() && !choices.filters.empty();
}

// True when the reading is grouped only by one plain year column, read at the opening "what
// year" (and perhaps again where the question names it): the opening asks for a year, and the
// column the question names says which.
bool GroupedByOpening(const Road& road, re2::StringPiece opening) {
  const std::vector<Grouping>& groupings = road.out.choices.groupings;
  if (groupings.empty()) return false;
  for (const Grouping& grouping : groupings) {
    if (!grouping.grain.empty() || !EqualFold(grouping.column, groupings.front().column)) {
      return false;
    }
  }
  const auto at = road.out.group_at.find(groupings.front().column);
  const size_t start = road.OffsetOf(opening);
  if (at != road.out.group_at.end() && at->second >= start && at->second < start + opening.size()) {
    return true;
  }
  // Named twice, the column keeps the place of its name; the opening was read as its grain.
  return groupings.size() > 1 && !road.Free(start, start + opening.size());
}

// True when `said` is the plain form of the verb whose past opens `column`'s name ("gain" of
// Gained city status, "open" of Opened), and what follows it is the rest of that name or the
// question's end.
bool SaysColumnAsVerb(const Road& road, re2::StringPiece said, const VColumn& column) {
  const std::string name = Words(column.name);
  const size_t space = name.find(' ');
  const std::string_view first = std::string_view(name).substr(0, space);
  if (said.size() < 3 || !first.starts_with(std::string_view(said.data(), said.size()))) {
    return false;
  }
  const std::string_view ending = first.substr(said.size());
  if (ending != "ed" && ending != "d") return false;
  static const RE2 kDeterminer(R"(^\s*(?:its|their|his|her|the)?\s*)");
  static const RE2 kEnd(R"(^\s*[?.!]*\s*$)");
  re2::StringPiece after(said.data() + said.size(),
                         road.lowered.size() - (road.OffsetOf(said) + said.size()));
  if (RE2::FullMatch(after, kEnd)) return true;
  RE2::Consume(&after, kDeterminer);
  const std::string_view rest =
      space == std::string::npos ? std::string_view() : std::string_view(name).substr(space + 1);
  return !rest.empty() && std::string_view(after.data(), after.size()).starts_with(rest);
}

// Takes the first free word said as the verb of `column`'s name.
void TakeVerbOfName(Road& road, const VColumn& column) {
  static const RE2 kWord(R"(\b([a-z]+)\b)");
  re2::StringPiece rest(road.lowered), word;
  while (RE2::FindAndConsume(&rest, kWord, &word)) {
    const size_t start = road.OffsetOf(word);
    if (road.Free(start, start + word.size()) && SaysColumnAsVerb(road, word, column)) {
      road.Take(start, start + word.size());
      return;
    }
  }
}

// The free verb that says the name of a column of times, and that column; false when none does
// or the verb names several.
bool VerbOfTimeColumn(const Road& road, const VTable& table, re2::StringPiece* verb,
                      const VColumn** column) {
  static const RE2 kWord(R"(\b([a-z]+)\b)");
  re2::StringPiece rest(road.lowered), word;
  *column = nullptr;
  while (RE2::FindAndConsume(&rest, kWord, &word)) {
    const size_t start = road.OffsetOf(word);
    if (!road.Free(start, start + word.size())) continue;
    for (const VColumn& candidate : table.Columns()) {
      if (!HoldsTimes(candidate) || !SaysColumnAsVerb(road, word, candidate)) continue;
      if (*column != nullptr) return false;
      *column = &candidate;
      *verb = word;
    }
    if (*column != nullptr) return true;
  }
  return false;
}

// True when the word said at `at` (where the question named `named`) opens no other column of
// times' name: "established" beside Established as college and Year established as
// university could name either.
bool NamesOnlyIt(const Road& road, const VTable& table, const VColumn& named, size_t at) {
  if (at >= road.lowered.size()) return false;
  const size_t end = std::min(road.lowered.find_first_of(" ?.!,", at), road.lowered.size());
  const std::string said = StrCat(" ", road.lowered.substr(at, end - at), " ");
  return std::none_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    return &column != &named && HoldsTimes(column) &&
           Contains(StrCat(" ", Words(column.name), " "), said);
  });
}

// Where the reading named `column`, as a figure or a grouping; npos when it did not.
size_t NamedAt(const Road& road, const VColumn& column) {
  for (const auto& [name, at] : road.measure_at) {
    if (EqualFold(name, column.name)) return at;
  }
  const auto at = road.out.group_at.find(column.name);
  return at == road.out.group_at.end() ? std::string::npos : at->second;
}

// True when `word` reads as a plural noun ("orders", "goals"), not "status" or "class".
bool PluralNoun(std::string_view word) {
  return word.size() > 3 && word.ends_with('s') && !word.ends_with("ss") && !word.ends_with("us") &&
         !word.ends_with("is");
}

// True when `column` holds whole numbers never sampled, its name is a verb's past and a singular
// object ("Gained university status"), and the question says that verb with the rest of the
// name ("gain university status"): under "when", the event named is dated by it. A plural
// object ("Delivered orders") counts things, and a name of one word ("Played") may as well
// count the times. `free_only` asks for the verb's words to be unread yet.
bool DatedByVerbSaid(const Road& road, const VColumn& column, bool free_only) {
  const std::string type = Lower(column.db_type);
  const std::string name = Words(column.name);
  const size_t last_space = name.rfind(' ');
  if (column.hidden || column.personal || column.kind != "number" || !column.samples.empty() ||
      !(type.empty() || Contains(type, "int")) || last_space == std::string::npos ||
      PluralNoun(std::string_view(name).substr(last_space + 1))) {
    return false;
  }
  static const RE2 kWord(R"(\b([a-z]+)\b)");
  static const RE2 kEnd(R"(^\s*[?.!]*\s*$)");
  re2::StringPiece rest(road.lowered), word;
  while (RE2::FindAndConsume(&rest, kWord, &word)) {
    const size_t end = road.OffsetOf(word) + word.size();
    if ((free_only && !road.Free(end - word.size(), end)) ||
        !SaysColumnAsVerb(road, word, column)) {
      continue;
    }
    if (!RE2::FullMatch(re2::StringPiece(road.lowered).substr(end), kEnd)) return true;
  }
  return false;
}

}  // namespace

void LetWhenAskForTimeNamed(Road& road, const VTable* table) {
  if (table == nullptr) return;
  re2::StringPiece opening;
  bool year = false;
  if (!OpensAskingWhen(road, &opening, &year) || !OnlyRowsAndOneFigure(road)) return;
  const size_t start = road.OffsetOf(opening);
  const bool by_opening = year && GroupedByOpening(road, opening);
  if (!by_opening && (!road.Free(start, start + opening.size()) ||
                      !road.out.choices.groupings.empty() || road.out.wants_trend)) {
    return;
  }
  Choices& choices = road.out.choices;
  const VColumn* named = nullptr;
  re2::StringPiece verb;
  if (!choices.measures.empty()) {
    named = table->Column(choices.measures.front().column);
  } else if (by_opening && choices.groupings.size() > 1) {
    // "what year was X first elected": the year column named again in words.
    named = table->Column(choices.groupings.front().column);
  } else if (!VerbOfTimeColumn(road, *table, &verb, &named)) {
    return;
  }
  if (named == nullptr || (year && named->kind == "date")) return;
  if (!HoldsTimes(*named) && (!verb.empty() || !DatedByVerbSaid(road, *named, true))) return;
  if (verb.empty() && !NamesOnlyIt(road, *table, *named, NamedAt(road, *named))) return;
  if (by_opening) {
    road.out.group_at.clear();
    choices.groupings.clear();
    road.out.wants_trend = false;
    road.grain.clear();
  }
  // The column named becomes the one asked of the rows; the look-up decides whether they are
  // sure.
  choices.measures.clear();
  road.measure_at.clear();
  road.noun_columns.push_back(named);
}

namespace {

// True when the list itself is said ("listed first", "the last date on the table"): "first" is
// then the place on the list, not the earliest.
bool ListSaid(const Road& road) {
  static const RE2 kList(R"(\b(?:listed|list|table|chart|shown|top|bottom)\b)");
  return RE2::PartialMatch(road.lowered, kList);
}

// "when was the first series premiere in Peru": under "when", "first" or "last" beside a column
// of times is its earliest or latest, not the row listed first.
void ReadEdgeOfTimeShown(Road& road, const VColumn& shown) {
  Choices& choices = road.out.choices;
  const bool earliest = choices.row_place->place == "first";
  choices.row_place.reset();
  choices.columns.clear();
  choices.measures = {Measure{.name = StrCat(earliest ? "Earliest " : "Latest ", shown.chat),
                              .column = shown.name,
                              .agg = earliest ? "min" : "max",
                              .from = "user"}};
  choices.output = "number";
  choices.output_from = "user";
  std::erase_if(road.out.hints, [](const std::string& hint) {
    return hint.ends_with(" is taken from the row at that place in the file");
  });
  road.out.hints.push_back(
      StrCat("the ", earliest ? "earliest " : "latest ", shown.name, " of the rows is asked for"));
}

}  // namespace

void TakeWhenOfTimeShown(Road& road, const VTable* table) {
  if (table == nullptr) return;
  re2::StringPiece opening;
  bool year = false;
  if (!OpensAskingWhen(road, &opening, &year)) return;
  const Choices& choices = road.out.choices;
  if (choices.output != "list" || choices.columns.size() != 1 || !choices.measures.empty() ||
      !choices.groupings.empty()) {
    return;
  }
  const VColumn* shown = table->Column(choices.columns.front());
  if (shown == nullptr || (year && shown->kind == "date")) return;
  if (!HoldsTimes(*shown) && !DatedByVerbSaid(road, *shown, true)) return;
  if (choices.row_place) {
    const RowPlace& place = *choices.row_place;
    const bool edge = place.place == "first" || place.place == "last";
    if (!edge || !place.column.empty() || !place.value.empty() || ListSaid(road)) return;
    ReadEdgeOfTimeShown(road, *shown);
  }
  // The opening may already be read, as the grain "what year" was before the column named won.
  road.TakeIfFree(opening);
  TakeVerbOfName(road, *shown);
  road.out.hints.push_back(StrCat("“", std::string_view(opening.data(), opening.size()),
                                  "” asks for the ", shown->name, " of the rows"));
}

bool WhenShownByNoTime(const Road& road, const VTable* table) {
  static const RE2 kWhen(R"(^\s*when\b)");
  const Choices& choices = road.out.choices;
  if (table == nullptr || choices.output != "list" || choices.columns.size() != 1 ||
      !RE2::PartialMatch(road.lowered, kWhen)) {
    return false;
  }
  const VColumn* shown = table->Column(choices.columns.front());
  if (shown == nullptr || HoldsTimes(*shown) || !shown->text_date.empty() ||
      DatedByVerbSaid(road, *shown, false)) {
    return false;
  }
  static const RE2 kTimeWord(
      R"(\b(?:dates?|years?|seasons?|times?|periods?|months?|days?|weeks?|era|terms?|held|when)\b)");
  return !RE2::PartialMatch(Words(shown->name), kTimeWord);
}

}  // namespace ks::answer::internal
