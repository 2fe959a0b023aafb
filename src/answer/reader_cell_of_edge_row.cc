// "What was the status of the last ship", "what is the short name of the first swara": one column
// of the row at an edge, the noun after the edge word naming the rows (their label column, a
// noun of them, or a word the label fits). The rows are ordered by the table's one time column
// when it has one, else by its one column of places, else as the file lists them; a table with
// both, or with times that no one column orders, leaves "first" unsure and the question as read.
// "The last locomotive to enter service" names its own time: the date or year column the verb
// phrase names ("Entered service") orders the rows, whatever other times the table holds.
// "What was the status of the most recent ticket from Bob": a condition after the noun keeps the
// rows the edge is taken among; words of time alone ("latest", "most recent") are read only over
// the one time column, and rows with no label are named by the noun's own ids ("Ticket ID").
#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/reader_road.h"
#include "answer/reader_standings.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// Words after "first" or "last" that name a part, a standing or a stretch of time, never the
// rows: "the score of the first round", "the winner of the last year".
bool NamesNoRows(std::string_view word) {
  static const RE2 kNoRows(
      R"(^(?:one|ones|two|three|four|five|six|seven|eight|nine|ten|few|couple|several|)"
      R"(place|position|prize|time|times|round|rounds|half|quarter|leg|stage|lap|laps|set|)"
      R"(sets|inning|innings|period|name|names|hours?|days?|nights?|weeks?|weekends?|)"
      R"(months?|years?|seasons?|decades?|centur(?:y|ies))$)");
  return IsStopWord(word) || IsNumber(word) || RE2::FullMatch(word, kNoRows);
}

// The column a grouping or a figure of the reading was read from at `at`; null when none.
const VColumn* ColumnReadAt(const Road& road, const VTable& table, size_t at) {
  for (const auto& [column, start] : road.out.group_at) {
    if (start == at) return table.Column(column);
  }
  for (const auto& [column, start] : road.measure_at) {
    if (start == at) return table.Column(column);
  }
  return nullptr;
}

// True when the reading so far is `asked` alone (grouped, or added up as a figure), perhaps
// beside groupings by `rows` and `also` that only name the rows and their time; `also` may have
// been read as a figure too (a year column "inducted" names, added up). With `picked`, the user's
// conditions may keep some rows; with `most_said`, the "most" of "most recent" may have been read
// as asking for the most rows, counted.
bool OnlyAskedRead(const Road& road, const VColumn& asked, const VColumn* rows,
                   const VColumn* also = nullptr, bool picked = false, bool most_said = false) {
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  const auto is = [](const VColumn* column, const std::string& name) {
    return column != nullptr && column->name == name;
  };
  for (const Grouping& grouping : choices.groupings) {
    if (!grouping.grain.empty() || (grouping.column != asked.name && !is(rows, grouping.column) &&
                                    !is(also, grouping.column))) {
      return false;
    }
  }
  for (const Measure& measure : choices.measures) {
    if (measure.column != asked.name && !is(also, measure.column) &&
        !(most_said && RowsNounCountedOnly(road))) {
      return false;
    }
  }
  // Rows picked by a condition said after the noun keep only what the user said of them.
  const bool filters_read =
      choices.filters.empty() ||
      (picked &&
       std::all_of(choices.filters.begin(), choices.filters.end(), [&](const Filter& filter) {
         return filter.from == "user" && filter.column != asked.name;
       }));
  return out.shortcut.empty() && choices.measures.size() <= 1 && filters_read &&
         choices.columns.empty() && choices.chart.empty() && !choices.compare && !choices.top &&
         !choices.sort && !choices.row_place && !choices.period && !choices.having &&
         !out.wants_share && !out.wants_change && !out.wants_trend && choices.share_of.empty();
}

// True when the verb at [verb_at, verb_end) says no more than the time of `time`: its words are
// free, or were read as that column itself (grouped, added up or dating the rows); any other
// column read there, or rows dated by another column, says something else of them.
bool VerbSaysOnlyTime(const Road& road, const VTable& table, const VColumn& time, size_t verb_at,
                      size_t verb_end) {
  const Choices& choices = road.out.choices;
  const VColumn* verb_read = ColumnReadAt(road, table, verb_at);
  const bool dates_rows = !choices.date_column.empty() && EqualFold(choices.date_column, time.name);
  return !(verb_read != nullptr && verb_read != &time) &&
         !(verb_read == nullptr && !dates_rows && !road.Free(verb_at, verb_end)) &&
         (choices.date_column.empty() || dates_rows);
}

// True when the table holds times that no one column orders.
bool TimesWithoutOrder(const VTable& table) {
  return TimeColumn(table) == nullptr &&
         std::any_of(table.Columns().begin(), table.Columns().end(), [](const VColumn& column) {
           return !column.hidden && (column.kind == "date" || YearNumber(column));
         });
}

// True when the word `noun` at `start` names the rows whose edge is asked: a column read there
// that holds one row per value, a noun known for the rows, or a free word the label fits.
bool NamesTheRows(const Road& road, const VTable& table, const VColumn* read_there,
                  std::string_view noun, size_t start) {
  if (NamesNoRows(noun)) return false;
  // A column holding each of its values on its own row names the rows as well as their label.
  if (read_there != nullptr) {
    return read_there->kind == "text" && !read_there->personal && !read_there->hidden &&
           EachOnItsOwnRow(table, *read_there);
  }
  const VColumn* label = LabelColumn(table);
  const bool row_noun =
      std::any_of(road.row_nouns.begin(), road.row_nouns.end(),
                  [&](const std::pair<size_t, size_t>& span) { return span.first == start; });
  if (label == nullptr) {
    // Rows no text labels are named by the noun's own ids ("ticket" of Ticket ID).
    const VColumn* ids =
        IdColumnOf(table, Singular(noun), /*table_noun=*/false, {"id", "number", "no", "code"});
    return ids != nullptr && !ids->personal && !ids->hidden &&
           (row_noun || road.Free(start, start + noun.size()));
  }
  if (label->personal || label->hidden) return false;
  return row_noun || (road.Free(start, start + noun.size()) && NounFitsRows(table, noun));
}

// True when the said word `said` is the column's word `own`, or `own` is its past form made
// with "-ed" or "-d" ("enter" of "entered", "issue" of "issued").
bool SameVerbWord(std::string_view said, std::string_view own) {
  return said == own || own == StrCat(said, "ed") || own == StrCat(said, "d");
}

// The one visible date or year column whose name the verb words `said` say ("enter service" of
// Entered service, "inducted" of Year inducted): each said word is a word of the name, and
// each word of the name but a word of time is said. Null when none or several.
const VColumn* TimeNamedByVerb(const VTable& table, std::string_view said) {
  static const RE2 kTimeWord(R"(^(?:date|dates|year|years|day|on|of|in|the)$)");
  const std::vector<std::string> said_words =
      absl::StrSplit(absl::string_view(said.data(), said.size()), ' ', absl::SkipEmpty());
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    if (column.hidden || (column.kind != "date" && !YearNumber(column))) return false;
    const std::vector<std::string> own = absl::StrSplit(Words(column.name), ' ', absl::SkipEmpty());
    const auto said_in_own = [&](const std::string& word) {
      return std::any_of(own.begin(), own.end(),
                         [&](const std::string& own_word) { return SameVerbWord(word, own_word); });
    };
    const auto own_said = [&](const std::string& own_word) {
      return RE2::FullMatch(own_word, kTimeWord) ||
             std::any_of(said_words.begin(), said_words.end(),
                         [&](const std::string& word) { return SameVerbWord(word, own_word); });
    };
    if (said_words.empty() || !std::all_of(said_words.begin(), said_words.end(), said_in_own) ||
        !std::all_of(own.begin(), own.end(), own_said)) {
      return false;
    }
    return true;
  });
}

// True when a column's name says only that it holds times ("Year", "Date"), no event of its own.
bool BareTimeName(const VColumn& column) {
  static const RE2 kBare(R"(^(?:year|years|date|dates|day|yr)$)");
  return RE2::FullMatch(Words(column.name), kBare);
}

// The time column that orders the rows by when they came about as `verb` says: the one the verb
// names ("completed" of Completed), else, for a verb of coming out ("released", "came out"), the
// table's one time column when its name is a bare "Year" or "Date". A bare year stands for the
// year a record or a film came out, but not for when a team was founded or a hall was built: a
// table of seasons by Year says nothing of those.
const VColumn* TimeOfComingAbout(const VTable& table, std::string_view verb) {
  static const RE2 kComingOut(
      R"(^(?:released|came\s+out|come\s+out|published|issued|debuted|premiered|aired)$)");
  if (const VColumn* named = TimeNamedByVerb(table, verb)) return named;
  const VColumn* time = TimeColumn(table);
  if (time == nullptr || !BareTimeName(*time) ||
      !RE2::FullMatch(re2::StringPiece(verb.data(), verb.size()), kComingOut)) {
    return nullptr;
  }
  return time;
}

// Lets go of a grouping by `column`, read from words that only said the time.
void DropGrouping(Road& road, const VColumn& column) {
  std::erase_if(road.out.choices.groupings,
                [&](const Grouping& grouping) { return grouping.column == column.name; });
}

// "The very first": "very" says no more than the edge. The figures and nouns earlier passes read
// from the asked column give way to the one row the edge picks.
void TakeVeryAndClearFigures(Road& road) {
  static const RE2 kVery(R"(\b(very)\s+(?:first|last)\b)");
  re2::StringPiece very;
  if (RE2::PartialMatch(road.lowered, kVery, &very)) road.TakeIfFree(very);
  road.out.choices.measures.clear();
  road.out.group_at.clear();
  road.identifiers_named.clear();
  road.noun_columns.clear();
}

// The words of a question asking which row came about first or last: the edge word, the verb
// of coming about ("launched", "came out"), the noun of the rows when one is said, and the
// "to be" between edge and verb when one is.
struct CameAbout {
  re2::StringPiece edge;
  re2::StringPiece verb;
  re2::StringPiece noun;
  re2::StringPiece to;
};

// The edge word of "first" or "earliest" said before the verb and "first", "last" said after it:
// nullopt when both or neither are said, as "which was first launched last" asks for two orders.
std::optional<re2::StringPiece> OneEdge(re2::StringPiece before, re2::StringPiece after) {
  if (before.empty() == after.empty()) return std::nullopt;
  return before.empty() ? after : re2::StringPiece(before.data(), before.find(' '));
}

// Reads the question's words of coming about at an edge in any of the orders people say them.
std::optional<CameAbout> CameAboutSaid(std::string_view lowered) {
  // "which was completed last", "what was first launched": with no noun the verb of being is
  // said; "which album came out first", "which ship was first launched": a noun may go without.
  static const RE2 kBare(
      R"(^\s*(?:which|what|who)\s+(?:was|were|is|are|has\s+been|had\s+been)\s+)"
      R"((first\s+|earliest\s+)?([a-z]+(?:\s+out)?)(?:\s+(first|last|earliest|latest))?)"
      R"(\s*[?.!]?\s*$)");
  static const RE2 kWithNoun(
      R"(^\s*(?:which|what)\s+([a-z]+)\s+(?:(?:was|were|is|are|has\s+been|had\s+been)\s+)?)"
      R"((first\s+|earliest\s+)?([a-z]+(?:\s+out)?)(?:\s+(first|last|earliest|latest))?)"
      R"(\s*[?.!]?\s*$)");
  // "what was the first ship launched", "which was the last album released".
  static const RE2 kTheEdgeNoun(
      R"(^\s*(?:which|what)\s+(?:was|were|is|are)\s+the\s+(?:very\s+)?)"
      R"((first|last|earliest|latest)\s+([a-z]+)\s+([a-z]+(?:\s+out)?)\s*[?.!]?\s*$)");
  // "which ship was the first to be launched", "which was the last to come out".
  static const RE2 kFirstTo(
      R"(^\s*(?:which|what)(?:\s+([a-z]+))?\s+(?:was|were|is|are|has\s+been|had\s+been)\s+)"
      R"(the\s+(?:very\s+)?(first|last)\s+(to\s+(?:be\s+|have\s+been\s+)?)([a-z]+(?:\s+out)?))"
      R"(\s*[?.!]?\s*$)");
  const re2::StringPiece text(lowered.data(), lowered.size());
  CameAbout said;
  re2::StringPiece before, after;
  if (RE2::FullMatch(text, kBare, &before, &said.verb, &after) ||
      RE2::FullMatch(text, kWithNoun, &said.noun, &before, &said.verb, &after)) {
    const std::optional<re2::StringPiece> edge = OneEdge(before, after);
    if (!edge) return std::nullopt;
    said.edge = *edge;
    return said;
  }
  if (RE2::FullMatch(text, kTheEdgeNoun, &said.edge, &said.noun, &said.verb) ||
      RE2::FullMatch(text, kFirstTo, &said.noun, &said.edge, &said.to, &said.verb)) {
    return said;
  }
  return std::nullopt;
}

}  // namespace

void ReadCellOfEdgeRow(Road& road, const VTable& table, bool keeps_file_order) {
  static const RE2 kAsked(
      R"(^\s*(?:what|who|which)\s+(?:is|was|were|are)\s+the\s+([a-z][a-z ]*?)\s+of\s+the\s+)"
      R"((?:very\s+)?(first|last|earliest|latest|newest|most\s+recent)\s+([a-z]+))"
      R"((\s+(?:from|for|by|to|with|in|of|that|which|where|whose)\s+[^?.!]+?)?\s*[?.!]?\s*$)");
  re2::StringPiece asked_words, edge, noun, condition;
  if (!RE2::FullMatch(road.lowered, kAsked, &asked_words, &edge, &noun, &condition)) return;
  const size_t edge_at = road.OffsetOf(edge);
  const size_t noun_at = road.OffsetOf(noun);
  const bool picked = !condition.empty();
  // Words of time alone order the rows only by a time, never by places or the file.
  const bool time_alone = edge != "first" && edge != "last";
  const VColumn* asked = ColumnReadAt(road, table, road.OffsetOf(asked_words));
  const VColumn* rows = ColumnReadAt(road, table, noun_at);
  if (asked == nullptr || asked == rows || asked->personal || asked->hidden ||
      !road.Free(edge_at, edge_at + edge.size()) ||
      !OnlyAskedRead(road, *asked, rows, nullptr, picked, edge.starts_with("most")) ||
      (picked && road.out.choices.filters.empty()) ||
      !NamesTheRows(road, table, rows, {noun.data(), noun.size()}, noun_at)) {
    return;
  }
  const bool earliest = edge == "first" || edge == "earliest";
  const VColumn* time = TimeColumn(table);
  const VColumn* place = time_alone ? nullptr : PlaceColumn(table);
  if ((time != nullptr && place != nullptr) || asked == time || asked == place) return;
  if (time_alone && time == nullptr) return;
  const VColumn* ordering = time != nullptr ? time : place;
  if (ordering != nullptr) {
    // A ranking shows the values asked, which must be words; a blank place would drop its row.
    if (asked->kind != "text" || (ordering == place && place->filled != table.rows)) return;
  } else if (!keeps_file_order || TimesWithoutOrder(table)) {
    return;
  }
  if (RowsNounCountedOnly(road)) DropCountOfRowsNoun(road, table);
  road.Take(edge_at, edge_at + edge.size());
  road.TakeIfFree(noun);
  TakeVeryAndClearFigures(road);
  Choices& choices = road.out.choices;
  if (ordering != nullptr) {
    RankByTime(road, *asked, *ordering, earliest);
    road.out.hints.push_back(StrCat(asked->name, " of the ", earliest ? "first" : "last",
                                    " row is ranked by the ", earliest ? "lowest " : "highest ",
                                    ordering->name));
    return;
  }
  choices.groupings.clear();
  choices.columns = {asked->name};
  choices.output = "list";
  choices.output_from = "user";
  choices.row_place = RowPlace{.place = std::string(edge), .from = "user"};
  road.out.hints.push_back(
      StrCat(asked->name, " is taken from the ", std::string(edge), " row, in the file's order"));
}

void ReadFirstToComeAbout(Road& road, const VTable& table) {
  static const RE2 kAsked(
      R"(^\s*(?:what|who|which)\s+(?:is|was|were|are|has\s+been|had\s+been)\s+the\s+)"
      R"((?:([a-z][a-z ]*?)\s+of\s+the\s+)?(?:very\s+)?(first|last)\s+([a-z]+)\s+)"
      R"((to\s+(?:be\s+|have\s+been\s+)?)([a-z]+(?:\s+[a-z]+){0,2})\s*[?.!]?\s*$)");
  re2::StringPiece asked_words, edge, noun, to, verb;
  if (!RE2::FullMatch(road.lowered, kAsked, &asked_words, &edge, &noun, &to, &verb)) return;
  const VColumn* time = TimeNamedByVerb(table, {verb.data(), verb.size()});
  const size_t edge_at = road.OffsetOf(edge);
  const size_t noun_at = road.OffsetOf(noun);
  const size_t verb_at = road.OffsetOf(verb);
  if (time == nullptr || !road.Free(edge_at, edge_at + edge.size()) ||
      !road.Free(road.OffsetOf(to), road.OffsetOf(to) + to.size())) {
    return;
  }
  Choices& choices = road.out.choices;
  if (!VerbSaysOnlyTime(road, table, *time, verb_at, verb_at + verb.size())) return;
  const VColumn* verb_read = ColumnReadAt(road, table, verb_at);
  const VColumn* rows = ColumnReadAt(road, table, noun_at);
  if (!NamesTheRows(road, table, rows, {noun.data(), noun.size()}, noun_at)) return;
  // Asked of the rows ("the serial number of the last locomotive"), or the rows themselves.
  const VColumn* asked = asked_words.empty()
                             ? (rows != nullptr ? rows : LabelColumn(table))
                             : ColumnReadAt(road, table, road.OffsetOf(asked_words));
  if (asked == nullptr || asked == time || asked->kind != "text" || asked->personal ||
      asked->hidden || (!asked_words.empty() && asked == rows) ||
      !OnlyAskedRead(road, *asked, rows, verb_read)) {
    return;
  }
  if (verb_read != nullptr) DropGrouping(road, *time);
  choices.date_column.clear();
  choices.date_column_from.clear();
  road.Take(edge_at, edge_at + edge.size());
  road.TakeIfFree(noun);
  road.TakeIfFree(to);
  road.Take(verb_at, verb_at + verb.size());
  TakeVeryAndClearFigures(road);
  const bool earliest = edge == "first";
  RankByTime(road, *asked, *time, earliest);
  road.out.hints.push_back(
      StrCat(asked->name, " is ranked by the ", earliest ? "earliest " : "latest ", time->name));
}

void ReadCameAboutAtEdge(Road& road, const VTable& table) {
  const std::optional<CameAbout> said = CameAboutSaid(road.lowered);
  if (!said) return;
  const re2::StringPiece edge = said->edge;
  const re2::StringPiece verb = said->verb;
  const re2::StringPiece noun = said->noun;
  const VColumn* time = TimeOfComingAbout(table, {verb.data(), verb.size()});
  const size_t edge_at = road.OffsetOf(edge);
  const size_t verb_at = road.OffsetOf(verb);
  if (time == nullptr || !road.Free(edge_at, edge_at + edge.size()) ||
      (!said->to.empty() &&
       !road.Free(road.OffsetOf(said->to), road.OffsetOf(said->to) + said->to.size()))) {
    return;
  }
  Choices& choices = road.out.choices;
  if (!VerbSaysOnlyTime(road, table, *time, verb_at, verb_at + verb.size())) return;
  const VColumn* verb_read = ColumnReadAt(road, table, verb_at);
  const size_t noun_at = noun.empty() ? 0 : road.OffsetOf(noun);
  const VColumn* rows = noun.empty() ? nullptr : ColumnReadAt(road, table, noun_at);
  if (!noun.empty() && !NamesTheRows(road, table, rows, {noun.data(), noun.size()}, noun_at)) {
    return;
  }
  const VColumn* asked = rows != nullptr ? rows : LabelColumn(table);
  if (asked == nullptr || asked == time || asked->kind != "text" || asked->personal ||
      asked->hidden || !OnlyAskedRead(road, *asked, rows, verb_read)) {
    return;
  }
  if (verb_read != nullptr) DropGrouping(road, *time);
  choices.date_column.clear();
  choices.date_column_from.clear();
  road.Take(edge_at, edge_at + edge.size());
  if (!noun.empty()) road.TakeIfFree(noun);
  if (!said->to.empty()) road.TakeIfFree(said->to);
  road.TakeIfFree(verb);
  TakeVeryAndClearFigures(road);
  const bool earliest = edge == "first" || edge == "earliest";
  RankByTime(road, *asked, *time, earliest);
  road.out.hints.push_back(
      StrCat(asked->name, " is ranked by the ", earliest ? "earliest " : "latest ", time->name));
}

}  // namespace ks::answer::internal
