// The first or last of a named date: "what was the first order date" asks for the earliest
// value of the order_date column, and in "when was the last order" the word after "last" only
// says which date orders the rows when the table's time column is named by it (order_date).
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/reader_road.h"
#include "answer/trade_names.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

bool Earliest(std::string_view word) {
  return word == "first" || word == "earliest" || word == "oldest";
}

// True when one edge word of the question is free: an edge word within a column's name ("the
// latest last updated date") was read as that name.
bool OneFreeEdgeWord(const Road& road) {
  static const RE2 kEdge(R"(\b(first|earliest|last|latest|oldest|newest|most\s+recent)\b)");
  re2::StringPiece rest(road.lowered), word;
  int free = 0;
  while (RE2::FindAndConsume(&rest, kEdge, &word)) {
    const size_t start = road.OffsetOf(word);
    if (road.Free(start, start + word.size())) ++free;
  }
  return free == 1;
}

// True when the question says one edge word only: "the first and the last" asks for two things.
bool OneEdgeWord(const Road& road) {
  static const RE2 kEdge(R"(\b(first|earliest|last|latest)\b)");
  re2::StringPiece rest(road.lowered);
  return RE2::FindAndConsume(&rest, kEdge) && !RE2::PartialMatch(rest, kEdge);
}

// True when the reading only counts the rows and ranks them, as "the most recent ... of any
// policy" is first read: "most" there is of the edge, and the rows' noun says which rows.
bool RowsCountedForMost(const Choices& choices) {
  return choices.measures.size() == 1 && choices.measures.front().column == "*" &&
         choices.measures.front().agg == "count" && choices.groupings.empty() && !choices.top;
}

// True when nothing but the rows picked (and the date column named) is read so far; with
// `most_said`, the rows counted and ranked for "most recent" are let go. A period said keeps the
// rows ("the first day of the holiday in 2024" is the earliest day within 2024).
bool NothingWorkedOut(const Road& road, const VColumn& date, bool most_said) {
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  // "the latest date for each policy" wants one date a group, not one date.
  static const RE2 kEachGroup(R"(\b(?:by|each|every|per)\b)");
  if (RE2::PartialMatch(road.lowered, kEachGroup)) return false;
  const bool counted_for_most =
      most_said && (choices.measures.empty() || RowsCountedForMost(choices));
  const bool grouped_by_other =
      std::any_of(choices.groupings.begin(), choices.groupings.end(),
                  [&](const Grouping& grouping) { return !EqualFold(grouping.column, date.name); });
  return out.shortcut.empty() && (choices.measures.empty() || counted_for_most) &&
         !grouped_by_other && !choices.top && !choices.row_place && !choices.compare &&
         choices.share_of.empty() && choices.columns.empty() &&
         (!out.wants_rank || counted_for_most) && !out.wants_share && !out.wants_change &&
         !out.wants_trend && !road.row_order_asked;
}

// The one grouping of the reading when it is a year kept as a number; null otherwise.
const VColumn* YearGroupedAlone(const Road& road, const VTable& table) {
  const std::vector<Grouping>& groupings = road.out.choices.groupings;
  if (groupings.size() != 1 || !groupings.front().grain.empty()) return nullptr;
  const VColumn* column = table.Column(groupings.front().column);
  return column != nullptr && YearNumber(*column) ? column : nullptr;
}

// The table's one visible date column; null when it has none or several ("the first day" of
// orders with an order date and a ship date may be either).
const VColumn* OnlyDateColumn(const VTable& table) {
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    if (column.kind != "date" || column.hidden) return false;
    return true;
  });
}

// True when `words` stand in `text` at `at`, a hyphen there standing for a blank between two
// words ("last-updated date").
bool WordsStandAt(std::string_view text, size_t at, std::string_view words) {
  if (at > text.size() || text.size() - at < words.size()) return false;
  for (size_t i = 0; i < words.size(); ++i) {
    const char said = text[at + i];
    if (said != words[i] && !(words[i] == ' ' && said == '-' && i > 0)) return false;
  }
  return true;
}

// "what|which was the first|last|most recent <date column>": the earliest or latest value of
// that column, when the column's own words follow the edge word.
void ReadEdgeBeforeDateColumn(Road& road, const VTable& table) {
  static const RE2 kAsked(
      R"(^\s*(?:what|which)\s+(?:was|is|were|are)\s+the\s+(first|earliest|last|latest|oldest|newest|most\s+recent)\s+)");
  Choices& choices = road.out.choices;
  re2::StringPiece word;
  if (!OneFreeEdgeWord(road) || !RE2::PartialMatch(road.lowered, kAsked, &word)) return;
  const size_t start = road.OffsetOf(word);
  const size_t end = start + word.size();
  // A date column keeps days: "the first day" names the table's date as well as its own words
  // do ("the day of the week" names no date).
  static const RE2 kDay(R"(^\s+day\b)");
  static const RE2 kWeekday(R"(^\s+day\s+of\s+(?:the\s+)?week\b)");
  const std::string_view after = std::string_view(road.lowered).substr(end);
  const re2::StringPiece after_piece(after.data(), after.size());
  const bool day_named =
      RE2::PartialMatch(after_piece, kDay) && !RE2::PartialMatch(after_piece, kWeekday);
  const VColumn* date = choices.date_column.empty() ? nullptr : table.Column(choices.date_column);
  // A year kept as a number is read as a grouping ("the earliest model year").
  const VColumn* year = YearGroupedAlone(road, table);
  if (date == nullptr) date = year;
  if (date == nullptr && day_named) date = OnlyDateColumn(table);
  if (date == nullptr || (date->kind != "date" && !YearNumber(*date)) || date->hidden) return;
  const bool day_said = day_named && date->kind == "date";
  if (!NothingWorkedOut(road, *date, word.starts_with("most"))) return;
  // The column's own words, or the event it keeps the date of ("release date" of released_at).
  std::vector<std::string> names = DateEventNames(table, *date);
  names.push_back(Words(date->name));
  if (day_said) names.push_back("day");
  const bool follows = std::any_of(names.begin(), names.end(), [&](const std::string& name) {
    return WordsStandAt(road.lowered, end, StrCat(" ", name));
  });
  const auto said_at = road.out.group_at.find(date->name);
  const bool said_after =
      date == year && said_at != road.out.group_at.end() && said_at->second == end + 1;
  if (!road.Free(start, end) || (!follows && !said_after)) return;
  road.Take(start, end);
  const bool earliest = Earliest(word);
  road.out.wants_rank = false;
  choices.groupings.clear();
  road.out.group_at.clear();
  choices.date_column.clear();
  choices.date_column_from.clear();
  choices.measures = {Measure{.name = StrCat(earliest ? "Earliest " : "Latest ", date->chat),
                              .column = date->name,
                              .agg = earliest ? "min" : "max",
                              .from = "user"}};
  choices.output = "number";
  choices.output_from = "user";
  road.out.hints.push_back(
      StrCat("the ", earliest ? "earliest " : "latest ", date->name, " of the rows is asked for"));
}

// True when nothing but a closing mark follows `end`.
bool EndsQuestion(const Road& road, size_t end) {
  static const RE2 kEnd(R"(^\s*[?.!]*\s*$)");
  return RE2::FullMatch(std::string_view(road.lowered).substr(end), kEnd);
}

// After the earliest or latest of a date (or a year) was read ("when was the last order"), takes
// the first free word after the edge word when it is a word of that date column's name other
// than "date" or a word of the file's own order. Words read already may stand between: "the
// first Chrome release" over release_date, "Chrome" read as a value.
void TakeDateWordAfterEdge(Road& road, const VTable& table) {
  static const RE2 kEdge(R"(\b(?:first|earliest|last|latest)\b)");
  static const RE2 kNextWord(R"(^\s+([a-z0-9][a-z0-9.\-]*))");
  constexpr int kMostWordsRead = 3;
  const Choices& choices = road.out.choices;
  if (choices.measures.size() != 1 || choices.output != "number" || !OneEdgeWord(road)) return;
  const Measure& measure = choices.measures.front();
  const VColumn* date = table.Column(measure.column);
  // A year kept as a number orders the rows as a date does ("what year was the first film").
  if ((measure.agg != "min" && measure.agg != "max") || date == nullptr ||
      (date->kind != "date" && !YearNumber(*date))) {
    return;
  }
  const std::string name = StrCat(" ", Words(date->name), " ");
  re2::StringPiece rest(road.lowered);
  while (RE2::FindAndConsume(&rest, kEdge)) {
    re2::StringPiece after = rest;
    re2::StringPiece next;
    for (int read = 0; read <= kMostWordsRead && RE2::Consume(&after, kNextWord, &next); ++read) {
      const size_t start = road.OffsetOf(next);
      const size_t end = start + next.size();
      if (!road.Free(start, end)) continue;
      const std::string word(next.data(), next.size());
      // "the last listing" may as well ask for the bottom row of the file as for the latest day.
      if (word == "date" || word == "listing" || word == "entry" || word == "row") break;
      // "the date of the last submarine": a noun ending the question that fits the rows' label
      // names the rows, the latest of which the date already is.
      if (name.find(StrCat(" ", word, " ")) != std::string::npos ||
          (EndsQuestion(road, end) && NounFitsRows(table, word))) {
        road.Take(start, end);
      } else if (NounFitsRows(table, word)) {
        // "what year was the first film released": a closing verb says only that the row came
        // about, at the time the column keeps.
        static const RE2 kCameAbout(
            R"(^\s+(?:(?:was|were)\s+)?(released|issued|published|made|built|launched|founded|)"
            R"(established|opened|produced|formed|premiered|aired|debuted|recorded)\s*[?.!]*\s*$)");
        re2::StringPiece verb;
        const std::string_view rest = std::string_view(road.lowered).substr(end);
        if (RE2::FullMatch(re2::StringPiece(rest.data(), rest.size()), kCameAbout, &verb)) {
          road.Take(start, end);
          road.TakeIfFree(verb);
        }
      }
      break;
    }
  }
}

}  // namespace

void ReadEdgeOfNamedDate(Road& road, const VTable* table) {
  if (table == nullptr) return;
  ReadEdgeBeforeDateColumn(road, *table);
  TakeDateWordAfterEdge(road, *table);
}

}  // namespace ks::answer::internal
