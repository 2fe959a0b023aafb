// Questions about where a row stands in its file: "which team is listed first", "the last
// title on the list", "who finished right after Chris Amon". The tables of loaded files keep
// their rows in the file's order, so such a question is read as the row at that place; any
// other source keeps no order of its own and the question is declined with a hint. A wrong row
// shown with confidence is worse than no answer, so every doubt declines too.
#include <re2/re2.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/ordinal_words.h"
#include "answer/reader_neighbour_numbered.h"
#include "answer/reader_road.h"
#include "answer/reader_standings.h"
#include "answer/total_rows.h"
#include "base/strings.h"
#include "base/text.h"
#include "plugin/records.h"

namespace ks::answer::internal {
namespace {

// The most words a cell naming a row holds ("The King of Kong: A Fistful of Quarters" holds
// eight); a longer cell is a passage of notes.
constexpr size_t kLongestRowName = 16;

// The number of words of `text`, split at blanks and line breaks.
size_t WordCount(std::string_view text) {
  size_t count = 0;
  bool in_word = false;
  for (const char c : text) {
    const bool blank = std::isspace(static_cast<unsigned char>(c)) != 0;
    if (!blank && !in_word) ++count;
    in_word = !blank;
  }
  return count;
}

// The words that ask for a place among the rows, with their bytes.
struct PlaceWords {
  std::string place;  // "first", "last", "after", "before" or "beside" (both neighbours)
  size_t start = 0;
  size_t end = 0;
  bool said_top = false;  // said as "top" or "bottom", which a ranking may have read
  bool on_list = false;   // said with the list itself: "the last X on this chart"
  bool listed = false;    // said as "the first X listed", the rows' noun before "listed"
  // The act said between the place and the value that names the row ("after playing X").
  size_t act_start = 0;
  size_t act_end = 0;
};

// True when a figure is named in [start, end), or the reading already works one out.
bool NamesFigure(const Road& road, size_t start, size_t end) {
  return !road.out.choices.measures.empty() ||
         std::any_of(road.figures.begin(), road.figures.end(), [&](const Road::Figure& figure) {
           return figure.start < end && start < figure.end;
         });
}

// "listed first", "the first X on the list", "the last track listing" (an entry of a list),
// "the top of the table"; nullopt when the words
// are not there, or are there twice.
std::optional<PlaceWords> EdgeWords(const Road& road) {
  static const RE2 kEdge(
      R"(\b((?:listed|shown|mentioned|appears?|written|named)\s+(first|last)|)"
      R"((first|last)(?:(?:\s+[a-z]+){0,2}\s+(?:listed|shown|mentioned)|)"
      R"((?:\s+[a-z]+){1,2}\s+listings?)|)"
      R"((first|last|top)\b[^.?!]*?\b(?:in|on|of)\s+(?:the|this)\s+(?:table|list|chart|page|album)|)"
      R"((?:at\s+)?(?:the\s+)?(top|bottom)\s+of\s+(?:the|this)\s+(?:table|list|chart|page))\b)");
  // "first place" and "first position" name a rank a cell holds, not a place in the file.
  static const RE2 kRankWord(R"(^(first|last)\s+(?:place|position|prize)\b)");
  std::optional<PlaceWords> found;
  re2::StringPiece rest(road.lowered), words;
  re2::StringPiece edge[4];
  static const RE2 kListing(R"(\blistings?$)");
  static const RE2 kEnd(R"(^\s*[?.!]?\s*$)");
  while (RE2::FindAndConsume(&rest, kEdge, &words, &edge[0], &edge[1], &edge[2], &edge[3])) {
    // "listing" names an entry of the list only as the question's last word: "the last track
    // listing", not "the first listing date".
    if (RE2::PartialMatch(words, kListing) && !RE2::FullMatch(rest, kEnd)) continue;
    const size_t start = road.OffsetOf(words);
    if (RE2::PartialMatch(words, kRankWord)) return std::nullopt;
    std::string word;
    for (const re2::StringPiece& piece : edge) {
      if (!piece.empty()) word = std::string(piece);
    }
    // "the top attendance on the chart" ranks a figure.
    if (word == "top" && !edge[2].empty() && NamesFigure(road, start, start + words.size())) {
      if (found) return std::nullopt;
      continue;
    }
    const PlaceWords place{.place = word == "top"      ? "first"
                                    : word == "bottom" ? "last"
                                                       : word,
                           .start = start,
                           .end = start + words.size(),
                           .said_top = word == "top" || word == "bottom",
                           .on_list = !edge[2].empty(),
                           .listed = !edge[1].empty()};
    if (!found) {
      found = place;
      continue;
    }
    // "the last year listed at the bottom of the chart" says one place twice; two places
    // ("the first X listed ... the last Y") ask for two rows.
    if (found->place != place.place || found->said_top == place.said_top) return std::nullopt;
    found->end = place.end;
    found->said_top = true;
    found->on_list = found->on_list || place.on_list;
    found->listed = found->listed || place.listed;
  }
  return found;
}

// "after X", "listed right before X", "previous to X", "next below to X", "what show comes on
// after X" (a show or an act comes on, in the order it is listed), "which single came out after
// X": the place and the bytes of its words, which end where X begins. Both sides joined by "and"
// ("above and below X", "before and after X") ask for the two rows beside X; joined by "or" they
// ask which side X is on, and are left as two places.
std::vector<PlaceWords> NeighbourWords(const Road& road) {
  static const RE2 kNeighbour(
      R"(\b((?:(?:(?:comes?|came|coming)(?:\s+(?:on|out))?|listed|shown|named|ranked|placed|)"
      R"(finished|appears?|appeared|right|just|directly|immediately|consecutively|next|in|)"
      R"((?:in|on)\s+the\s+(?:chart|list|table))\s+)*)"
      R"((above\s+and\s+below|below\s+and\s+above|before\s+and\s+after|after\s+and\s+before|)"
      R"(after|before|following|preceding|previous\s+to|prior\s+to|above|below|behind|)"
      R"(ahead\s+of)\s+(?:to\s+)?))");
  static const RE2 kBoth(R"(\band\b)");
  std::vector<PlaceWords> found;
  re2::StringPiece rest(road.lowered), words, word;
  while (RE2::FindAndConsume(&rest, kNeighbour, &words, &word)) {
    const size_t start = road.OffsetOf(words);
    const bool forward =
        word == "after" || word == "following" || word == "below" || word == "behind";
    const bool both = RE2::PartialMatch(word, kBoth);
    found.push_back({.place = both      ? "beside"
                              : forward ? "after"
                                        : "before",
                     .start = start,
                     .end = start + words.size()});
  }
  return found;
}

// True for a filter the question said, keeping one text value.
bool OneTextValueSaid(const Filter& filter) {
  return filter.from == "user" && filter.op == "=" && filter.values.size() == 1 &&
         filter.values.front().is_string();
}

// The text of a filter the question said keeping one whole number, on a number column that
// holds one row per value ("the song after track 5") or the table's column of places, whose
// retired runners share a word ("who came before pos 15"); empty for any other filter. A number
// of the places standing on tied rows names each of them, and their neighbours must agree.
std::string OneNumberSaid(const Filter& filter, const VTable& table) {
  if (filter.from != "user" || filter.op != "=" || filter.values.size() != 1 ||
      !filter.values.front().is_number()) {
    return "";
  }
  const VColumn* column = table.Column(filter.column);
  const double number = filter.values.front().get<double>();
  if (column == nullptr || column->kind != "number" || table.rows <= 0 ||
      (column->distinct != table.rows && column != PlaceColumn(table)) ||
      number != std::floor(number) || number < 0 || number > 1e9) {
    return "";
  }
  return std::to_string(static_cast<int64_t>(number));
}

// The text of the one value a filter the question said keeps, when it may name a row: a text
// value, or a whole number of a column that numbers the rows; empty otherwise.
std::string ValueNamingRow(const Filter& filter, const VTable& table) {
  if (OneTextValueSaid(filter)) return filter.values.front().get<std::string>();
  return OneNumberSaid(filter, table);
}

// True for a value written in digits alone.
bool AllDigits(std::string_view value) {
  return !value.empty() && std::all_of(value.begin(), value.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
  });
}

// "after the game at X", "before the race in X": an occasion and a preposition say the row that
// a value names, which begins at `value_at`. Only an occasion: "the airport in X" may name the
// rows of a place as well as the row beside which another is asked.
struct RowOfValue {
  size_t noun_at = 0;
  size_t noun_end = 0;
  size_t value_at = 0;
};

// The occasion said at `at` before the value that names the row; nullopt where none is, or
// where the noun was read as anything but a noun of the rows (a column, a value).
std::optional<RowOfValue> RowNamedByValueAt(const Road& road, size_t at) {
  static const RE2 kNounThenValue(
      R"(^(the\s+([a-z]+)\s+(?:at|against|versus|vs\.?|with|in)\s+(?:the\s+)?))");
  re2::StringPiece whole, noun;
  if (at > road.lowered.size() || !RE2::PartialMatch(std::string_view(road.lowered).substr(at),
                                                     kNounThenValue, &whole, &noun)) {
    return std::nullopt;
  }
  const size_t noun_at = road.OffsetOf(noun);
  const size_t noun_end = noun_at + noun.size();
  // "the game before the one against X": "one" stands for the occasion said before it.
  if (!NamesOccasion(std::string_view(noun.data(), noun.size())) && noun != "one") {
    return std::nullopt;
  }
  const bool names_rows = std::any_of(road.row_nouns.begin(), road.row_nouns.end(),
                                      [&](const std::pair<size_t, size_t>& span) {
                                        return span.first <= noun_at && noun_end <= span.second;
                                      });
  if (!names_rows && !road.Free(noun_at, noun_end)) return std::nullopt;
  return RowOfValue{.noun_at = noun_at, .noun_end = noun_end, .value_at = at + whole.size()};
}

// The places where a value said at `at` may begin: there, after a "the" or an opening quote,
// and after the name of the value's own column ("pos 15", "the round 3"); only the last when
// `after_name_only`.
std::vector<size_t> ValueStarts(const Road& road, size_t at, const VColumn* column,
                                bool after_name_only) {
  std::vector<size_t> starts{at};
  if (road.lowered.compare(at, 4, "the ") == 0) starts.push_back(at + 4);
  if (const std::optional<RowOfValue> row = RowNamedByValueAt(road, at); row && !after_name_only) {
    starts.push_back(row->value_at);
  }
  if (at < road.lowered.size() && road.lowered[at] == '"') starts.push_back(at + 1);
  std::vector<size_t> after_name;
  for (const size_t start : starts) {
    for (const std::string& name : {column->chat, column->name}) {
      const std::string said = LowerKeepOffsets(name);
      if (said.empty() || road.lowered.compare(start, said.size(), said) != 0) continue;
      size_t after = start + said.size();
      if (after >= road.lowered.size() || road.lowered[after] != ' ') continue;
      while (after < road.lowered.size() && road.lowered[after] == ' ') ++after;
      after_name.push_back(after);
    }
  }
  if (after_name_only) return after_name;
  starts.insert(starts.end(), after_name.begin(), after_name.end());
  return starts;
}

// The index of the filter whose one value begins right at `at` (or after a "the" or the name
// of its column there). A number counts only said after its column's name: "after 2005" alone
// bounds a year.
std::optional<size_t> FilterNamedAt(const Road& road, const VTable& table, size_t at) {
  const std::vector<Filter>& filters = road.out.choices.filters;
  for (size_t index = 0; index < filters.size(); ++index) {
    const Filter& filter = filters[index];
    const std::string value = ValueNamingRow(filter, table);
    const VColumn* column = table.Column(filter.column);
    if (value.empty() || column == nullptr) continue;
    for (const size_t start : ValueStarts(road, at, column, !OneTextValueSaid(filter))) {
      if (SaidAt(road, start, value) || SaidAt(road, start, BareCell(value))) return index;
    }
  }
  return std::nullopt;
}

// "after playing X", "before facing X": where no value begins right after the place words, a
// verb of the act the rows record may stand between them. The place words then end at the value,
// with the act's words kept to take once the neighbour is read; nullopt where no value follows.
std::optional<PlaceWords> PlaceBeforeAct(const Road& road, const VTable& table,
                                         const PlaceWords& words) {
  static const RE2 kAct(R"(^([a-z]{3,}ing)\s+)");
  static const RE2 kBeside(R"(^(?:against|at)\s+)");
  if (words.end > road.lowered.size()) return std::nullopt;
  re2::StringPiece rest(road.lowered.data() + words.end, road.lowered.size() - words.end), act;
  if (!RE2::Consume(&rest, kAct, &act) || !road.Free(act)) return std::nullopt;
  PlaceWords found = words;
  found.act_start = road.OffsetOf(act);
  // "at" and "against" belong to the value where a cell holds them ("at Minnesota").
  for (bool beside_said = false;; beside_said = true) {
    found.end = found.act_end = road.OffsetOf(rest);
    if (FilterNamedAt(road, table, found.end)) return found;
    if (beside_said || !RE2::Consume(&rest, kBeside)) return std::nullopt;
  }
}

// True when the reading so far shows cells of rows and nothing worked out over them.
bool ShowsCells(const Road& road) {
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  return out.shortcut.empty() && choices.measures.empty() && choices.chart.empty() &&
         !choices.compare && !choices.top && !choices.sort && !out.wants_rank && !out.wants_share &&
         !out.wants_change && !out.wants_trend && choices.share_of.empty() &&
         choices.groupings.size() <= 1;
}

// True when the question opens with "which" or "what" and the rows' noun.
bool NamesRowsFirst(const Road& road) {
  static const RE2 kOpening(R"(^\s*(?:which|what)\s+)");
  re2::StringPiece rest(road.lowered);
  if (!RE2::Consume(&rest, kOpening)) return false;
  const size_t at = road.OffsetOf(rest);
  return std::any_of(road.row_nouns.begin(), road.row_nouns.end(),
                     [&](const std::pair<size_t, size_t>& span) { return span.first == at; });
}

// Lets go of a figure worked out or grouped over the rows ("the price of the first product" read
// as an average price per product): the place asks for one row's cell.
void ShowOnlyCells(Road& road) {
  Choices& choices = road.out.choices;
  choices.measures.clear();
  choices.groupings.clear();
  road.out.group_at.clear();
  choices.top.reset();
  choices.sort.reset();
  road.out.wants_rank = false;
  road.out.rank_asc = false;
}

// True when `before` closes with `said` as whole words.
bool EndsWithWords(std::string_view before, std::string_view said) {
  if (said.empty() || !before.ends_with(said)) return false;
  const size_t at = before.size() - said.size();
  return at == 0 || std::isalnum(static_cast<unsigned char>(before[at - 1])) == 0;
}

// True when the words before `end` close with "the" (or "a") and the name of `column`, perhaps
// with a verb in the past after it that says how the rows came about: "of the part after", "was
// an event held previous to", not "the title and part after".
bool NameEndsAt(const Road& road, const VColumn& column, size_t end) {
  static const RE2 kVerbAfterName(R"(^(.*?)\s+(?:[a-z]{2,}ed|held)$)");
  std::string_view before = TrimAsciiSpace(std::string_view(road.lowered).substr(0, end));
  for (const bool verb_said : {false, true}) {
    re2::StringPiece name_part;
    if (verb_said && !RE2::FullMatch(before, kVerbAfterName, &name_part)) return false;
    const std::string_view named = verb_said ? std::string_view(name_part) : before;
    for (const std::string& name : {column.chat, column.name}) {
      const std::string said = LowerKeepOffsets(name);
      if (!EndsWithWords(named, said)) continue;
      const std::string_view ahead = TrimAsciiSpace(named.substr(0, named.size() - said.size()));
      if (ahead.ends_with(" the") || ahead.ends_with(" a") || ahead.ends_with(" an")) return true;
    }
  }
  return false;
}

// "what is the title of the part after part 6": two columns are asked, and the one whose value
// names the row is said right before the place words, where it only names the rows; the other
// is shown. Null when the columns asked are not those two.
const VColumn* AskedBesidesRowsNoun(const Road& road, const VTable& table, const VColumn& named,
                                    size_t place_at) {
  if (!road.identifiers_named.empty() || !road.noun_columns.empty() ||
      road.out.choices.groupings.size() != 2 || !NameEndsAt(road, named, place_at)) {
    return nullptr;
  }
  const VColumn* other = nullptr;
  bool names_named = false;
  for (const Grouping& grouping : road.out.choices.groupings) {
    const VColumn* column = grouping.grain.empty() ? table.Column(grouping.column) : nullptr;
    if (column == nullptr) return nullptr;
    if (column == &named) {
      names_named = true;
    } else {
      other = column;
    }
  }
  return names_named ? other : nullptr;
}

// The one column whose cell the question asks to see: a list's one column, else the one
// column asked for, else (`named`, for a row named by its value) the column of that value
// when the question asks "who", "which" or "what" with no other column.
const VColumn* ShownColumn(const Road& road, const VTable& table, const VColumn* named) {
  const Choices& choices = road.out.choices;
  if (choices.output == "list") {
    return choices.columns.size() == 1 ? table.Column(choices.columns.front()) : nullptr;
  }
  if (const VColumn* asked = AskedColumn(road, table)) return asked;
  static const RE2 kOpening(R"(^\s*(?:who|which|what)\b)");
  const bool any_named =
      !choices.groupings.empty() || !road.identifiers_named.empty() || !road.noun_columns.empty();
  if (named == nullptr || any_named || !RE2::PartialMatch(road.lowered, kOpening)) {
    return nullptr;
  }
  // "which airport comes before X" asks for the row's label, whatever column X is a value of.
  return NamesRowsFirst(road) ? LabelColumn(table) : named;
}

// True when the table's rows stand in the order of the file they were loaded from.
bool FileKeepsOrder(const Road& road, const VTable& table) {
  return road.vocab.kind == plugin::kKindFile && road.vocab.dialect.engine == "duckdb" &&
         table.view_sql.empty() && table.Column("rowid") == nullptr;
}

// True when the table's rows stand in the file's order, with no total row among them.
bool KeepsFileOrder(const Road& road, const VTable& table) {
  return FileKeepsOrder(road, table) && TotalRowColumn(table) == nullptr;
}

}  // namespace

std::optional<Filter> FileOrderWithoutTotals(const Road& road, const VTable& table) {
  if (!FileKeepsOrder(road, table) || !TotalRowsSurelyLeftOut(table)) return std::nullopt;
  return TotalRowsLeftOut(table, "");
}

namespace {

void Decline(Road& road, const PlaceWords& words, std::string_view why) {
  road.row_order_asked = true;
  road.out.hints.push_back(StrCat(
      "“", TrimAsciiSpace(road.question.substr(words.start, words.end - words.start)), "” ", why));
}

// One word that asks for a place, or stands among such words.
const RE2& PlaceWord() {
  static const RE2 kPlaceWord(
      R"(listed|listings?|shown|mentioned|appears?|appeared|written|named|first|last|top|bottom|at|)"
      R"(the|this|of|in|on|out|table|list|chart|page|album|comes?|came|coming|ranked|placed|)"
      R"(finished|right|just|directly|immediately|consecutively|next|after|before|following|)"
      R"(preceding|)"
      R"(previous|prior|to|above|below|behind|ahead|person|one)");
  return kPlaceWord;
}

// Takes the words of `words` that ask for the place; the others between them ("the first
// driver from Spain on the list") are left for the steps that read them.
void TakePlaceWords(Road& road, const PlaceWords& words) {
  static const RE2 kPlaceWord(StrCat(R"(\b()", PlaceWord().pattern(), R"()\b)"));
  const std::string_view span(road.lowered.data() + words.start, words.end - words.start);
  re2::StringPiece rest(span.data(), span.size()), word;
  while (RE2::FindAndConsume(&rest, kPlaceWord, &word)) {
    road.TakeIfFree(word);
  }
}

// Lists `shown` of the rows kept, letting go of any grouping and of the columns other words named.
void ShowColumnOfRows(Road& road, const VColumn& shown) {
  Choices& choices = road.out.choices;
  choices.groupings.clear();
  road.out.group_at.clear();
  road.identifiers_named.clear();
  road.noun_columns.clear();
  choices.columns = {shown.name};
  choices.output = "list";
  choices.output_from = "user";
}

// Shows `shown` of the row at `place`; the bytes of the words asking for it are taken.
void ReadAsPlace(Road& road, const VColumn& shown, RowPlace place, const PlaceWords& words) {
  Choices& choices = road.out.choices;
  TakePlaceWords(road, words);
  ShowColumnOfRows(road, shown);
  place.from = "user";
  choices.row_place = std::move(place);
  // "the name of the driver listed first" asks for the cell itself.
  static const RE2 kNameOf(R"(\b(name)\s+of\b)");
  re2::StringPiece name;
  if (RE2::PartialMatch(road.lowered, kNameOf, &name)) {
    road.TakeIfFree(name);
  }
  road.out.hints.push_back(StrCat(shown.name, " is taken from the row at that place in the file"));
}

// Takes `word` where it stands free, as a whole word, among the place words.
void TakeWordBetween(Road& road, const PlaceWords& words, std::string_view word) {
  const std::string_view span(road.lowered.data() + words.start, words.end - words.start);
  for (size_t at = span.find(word); at != std::string_view::npos; at = span.find(word, at + 1)) {
    const size_t start = words.start + at;
    const size_t end = start + word.size();
    const bool whole = (at == 0 || span[at - 1] == ' ') &&
                       (at + word.size() == span.size() || span[at + word.size()] == ' ');
    if (whole && road.Free(start, end)) road.Take(start, end);
  }
}

// Takes the free words before `end` that are words of the name of `shown` ("opponent" of
// Opponent in final): they only name the column shown.
void TakeWordsOfName(Road& road, const VColumn& shown, size_t end) {
  static const RE2 kWord(R"(\b([a-z]{4,})\b)");
  const std::string name = LowerKeepOffsets(shown.chat.empty() ? shown.name : shown.chat);
  re2::StringPiece rest(road.lowered.data(), end), word;
  while (RE2::FindAndConsume(&rest, kWord, &word)) {
    const size_t start = road.OffsetOf(word);
    if (road.Free(start, start + word.size()) && !WordIndex(name, word).empty()) {
      road.Take(start, start + word.size());
    }
  }
}

// True when a value of `column` stands on one row, or may stand on several where every cell of the
// column was sampled: the value is then one of them, and the neighbour's query finds no row, which
// is declined, unless the value names one row.
bool NamesOneRowOrNone(const VTable& table, const VColumn& column) {
  if (OneRowPerValue(table, column)) return true;
  return !column.looked_up && column.kind == "text" && column.distinct > 0 &&
         static_cast<int64_t>(column.samples.size()) == column.distinct;
}

// True when the reading took the column of `grouping` from a word among the place words
// ("finished" of a Finished column in "finished before X"), where it only says how the rows stand.
bool GroupedByPlaceWord(const Road& road, const PlaceWords& words, const Grouping& grouping) {
  const auto at = road.out.group_at.find(grouping.column);
  return grouping.grain.empty() && at != road.out.group_at.end() && words.start <= at->second &&
         at->second < words.end;
}

// True when every grouping of the reading was said among the place words.
bool GroupedOnlyByPlaceWords(const Road& road, const PlaceWords& words) {
  return std::all_of(
      road.out.choices.groupings.begin(), road.out.choices.groupings.end(),
      [&](const Grouping& grouping) { return GroupedByPlaceWord(road, words, grouping); });
}

// Lets go of the groupings said among the place words: "which horse finished after X" asks for
// the horse, not for the Finished column too.
void DropGroupingsOfPlaceWords(Road& road, const PlaceWords& words) {
  std::erase_if(road.out.choices.groupings, [&](const Grouping& grouping) {
    return GroupedByPlaceWord(road, words, grouping);
  });
}

}  // namespace

bool WrittenAsCodes(const VColumn& column) {
  const auto coded = [](const std::string& cell) {
    return std::any_of(cell.begin(), cell.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }) &&
           std::none_of(cell.begin(), cell.end(),
                        [](char c) { return std::islower(static_cast<unsigned char>(c)) != 0; });
  };
  return column.kind == "text" && !column.samples.empty() &&
         std::all_of(column.samples.begin(), column.samples.end(), coded);
}

namespace {

// True when the column's name says the outcome of each row's game or race ("Score", "Result",
// "Record"), whose cells ("W 3-1", "2-1") are written like codes without being any.
bool NamesOutcome(const VColumn& column) {
  static const RE2 kOutcome(R"(\b(?:score|scores|result|results|record|standing|final)\b)");
  return RE2::PartialMatch(Words(column.name), kOutcome);
}

// True when the question asks for a number or code itself ("the episode number before X").
bool AsksForCode(const Road& road) {
  static const RE2 kCodeWord(
      R"((?:\b(?:numbers?|no|nos|codes?|ids?|rank|ranking|position|pos|place)\b|#))");
  return RE2::PartialMatch(road.lowered, kCodeWord);
}

// True when `noun` may name the kind of the rows beside `value`, a cell of `named`: the rows'
// noun the reading found, a noun the label fits, an occasion ("game", "race"), or a word of the
// value itself ("lake" of "Lake Tuz") or of the name of the column shown or named.
bool MayNameKindOfRows(const Road& road, const VTable& table, std::string_view noun, size_t at,
                       std::string_view value, const VColumn& shown, const VColumn& named) {
  const auto in_noun = [&](const std::pair<size_t, size_t>& span) {
    return span.first <= at && at < span.second;
  };
  if (std::any_of(road.row_nouns.begin(), road.row_nouns.end(), in_noun) ||
      NounFitsRows(table, noun) || NamesOccasion(noun) || NamesOccasion(Singular(noun))) {
    return true;
  }
  for (const std::string& words :
       {LowerKeepOffsets(value), LowerKeepOffsets(shown.chat), Words(shown.name),
        LowerKeepOffsets(named.chat), Words(named.name)}) {
    if (!WordIndex(words, noun).empty() || !WordIndex(words, Singular(noun)).empty()) return true;
  }
  return false;
}

// "which lake comes after Lake Tuz", "what is the next game listed after X": with the rows'
// label (or the named value's own column) shown, the one noun the question opens with names the
// kind of the rows and is taken. Said again to close the question ("which leg came before the
// Leeds leg"), it names the named row's kind too. Said as "what was the venue after X", the noun
// asks for a thing of the row, which no column may hold: it is taken only where it is seen to name
// the rows.
void TakeKindOfRows(Road& road, const VTable& table, size_t before, std::string_view value,
                    const VColumn& shown, const VColumn& named) {
  static const RE2 kOpening(R"(^\s*(?:what|which)\s+((?:is|was)\s+(?:the\s+)?)?(?:the\s+)?)"
                            R"((?:(?:next|previous|very|first|last)\s+)?([a-z]+)\b)");
  static const RE2 kClosing(R"(\b([a-z]+)\s*[?.!]?\s*$)");
  // "the second game after X" steps past the row beside X: an ordinal is no kind of rows.
  re2::StringPiece being, noun, closing;
  if (!RE2::PartialMatch(road.lowered, kOpening, &being, &noun) ||
      OrdinalPlace(std::string_view(noun.data(), noun.size())) != 0) {
    return;
  }
  const size_t start = road.OffsetOf(noun);
  if (start + noun.size() > before || !road.Free(start, start + noun.size())) return;
  if (!being.empty() && !MayNameKindOfRows(road, table, std::string_view(noun.data(), noun.size()),
                                           start, value, shown, named)) {
    return;
  }
  road.Take(start, start + noun.size());
  if (RE2::PartialMatch(road.lowered, kClosing, &closing) && closing == noun &&
      road.OffsetOf(closing) >= before) {
    road.TakeIfFree(closing);
  }
}

// "the first opponent after X", "the last title before X": the edge of the rows on the side
// asked is the row right beside X. Taken only where said once, free, before the place words; "the
// first game before X" is the file's first game, which no neighbour answers.
void TakeEdgeOfSide(Road& road, const PlaceWords& words) {
  if (words.place != "after" && words.place != "before") return;
  static const RE2 kEdge(R"(\b(first|last)\b)");
  re2::StringPiece rest(road.lowered.data(), words.start), word;
  std::optional<re2::StringPiece> found;
  while (RE2::FindAndConsume(&rest, kEdge, &word)) {
    if (found) return;
    found = word;
  }
  if (found && (*found == "first") == (words.place == "after")) road.TakeIfFree(*found);
}

// "What was their record after game 3": the running record `shown` on the named row is the
// standing after its game, so the row's own cell is shown; `named` is the filter naming the row,
// already taken out of the reading.
void ReadStandingOfRow(Road& road, const VColumn& shown, const Filter& named,
                       const PlaceWords& words) {
  Choices& choices = road.out.choices;
  TakePlaceWords(road, words);
  choices.filters.push_back(named);
  ShowColumnOfRows(road, shown);
  TakeWordsOfName(road, shown, words.start);
  road.out.hints.push_back(StrCat(shown.name,
                                  " on a row is the record once its game was played, "
                                  "so the one after it is that row's own"));
}

// The row named by the user's value filter at `named_at`.
void ReadNeighbour(Road& road, const VTable& table, const PlaceWords& words, size_t named_at,
                   const VColumn* shown_asked = nullptr) {
  Choices& choices = road.out.choices;
  const Filter named = choices.filters[named_at];
  const VColumn* column = table.Column(named.column);
  const std::string value = ValueNamingRow(named, table);
  const bool numbered = !OneTextValueSaid(named);
  const std::optional<Filter> totals_left_out = TotalRowsLeftOut(table, value);
  if (!FileKeepsOrder(road, table) || !totals_left_out) {
    Decline(road, words, "asks for the order of the source's rows, which is not kept");
    return;
  }
  // A word found inside a passage of notes names no row: the person named a row by its label,
  // which the reading did not find.
  if (!numbered && WordCount(value) > kLongestRowName) {
    Decline(road, words, "needs a name of one row, not a word of a longer text");
    return;
  }
  // The neighbour of a value that stands on several rows, or in several columns, would be the
  // neighbour of one of them picked at random.
  if (column == nullptr ||
      (!numbered && (!NamesOneRowOrNone(table, *column) || ColumnsHolding(table, value) != 1))) {
    Decline(road, words, StrCat("needs ", value, " to name one row, which is not sure"));
    return;
  }
  choices.filters.erase(choices.filters.begin() + static_cast<std::ptrdiff_t>(named_at));
  const std::vector<Grouping> groupings = choices.groupings;
  DropGroupingsOfPlaceWords(road, words);
  const VColumn* shown = shown_asked;
  if (shown == nullptr) shown = AskedBesidesRowsNoun(road, table, *column, words.start);
  if (shown != nullptr) {
    std::erase_if(choices.groupings,
                  [&](const Grouping& grouping) { return grouping.column == column->name; });
  } else {
    shown = ShownColumn(road, table, column);
  }
  // "who came before pos 15": a column of numbers only names the row, whose label is asked.
  // "what train no. is above 56324" asks for a code of a text column by its name: it is shown.
  const bool code_asked = column->kind == "text" && AskedColumn(road, table) == column;
  if (shown == column && AllDigits(value) && !code_asked) {
    shown = LabelColumn(table);
    if (shown == column) shown = nullptr;
  }
  // "what was the episode before X", X a title, over an Episode column of codes ("2-01"): the
  // noun names the rows, which people call by their label, not by their code. Scores ("W 3-1")
  // and records ("2-1") are written so too, but they are figures of the rows, not their codes:
  // a code tells each row apart.
  if (shown != nullptr && shown != column && column == LabelColumn(table) &&
      WrittenAsCodes(*shown) && OneRowPerValue(table, *shown) && !NamesOutcome(*shown) &&
      !AsksForCode(road)) {
    shown = column;
  }
  if (shown == nullptr || shown->personal || !ShowsCells(road)) {
    choices.groupings = groupings;
    choices.filters.insert(choices.filters.begin() + static_cast<std::ptrdiff_t>(named_at), named);
    Decline(road, words, "asks for a neighbouring row in a way that is not read");
    return;
  }
  if (words.place == "after" && shown != column && KeepsRunningRecord(*shown)) {
    // The record is the named row's own cell: a value on several rows would show several.
    if (column->kind == "number" ? column->distinct != table.rows
                                 : !OneRowPerValue(table, *column)) {
      choices.groupings = groupings;
      choices.filters.insert(choices.filters.begin() + static_cast<std::ptrdiff_t>(named_at),
                             named);
      Decline(road, words, StrCat("needs ", value, " to name one row, which is not sure"));
      return;
    }
    ReadStandingOfRow(road, *shown, named, words);
    LeaveOutTotalRows(road, *totals_left_out);
    return;
  }
  ReadAsPlace(road, *shown, {.place = words.place, .column = column->name, .value = value}, words);
  // "above and below X": the "and" joins the two sides asked.
  if (words.place == "beside") TakeWordBetween(road, words, "and");
  LeaveOutTotalRows(road, *totals_left_out);
  if (!numbered && !OneRowPerValue(table, *column)) {
    road.out.hints.push_back(StrCat("no row is given if ", value, " stands on several rows",
                                    words.place == "beside" ? "" : " with different neighbours"));
  }
  TakeWordsOfName(road, *shown, words.start);
  if (shown == column || shown == LabelColumn(table)) {
    TakeKindOfRows(road, table, words.start, value, *shown, *column);
  }
  // "the next opponent after X" says "next" apart from "after"; "the next one before X" says two
  // ways at once and is left unread.
  static const RE2 kNext(R"(\b(next|previous)\b)");
  re2::StringPiece rest(road.lowered), word;
  while (RE2::FindAndConsume(&rest, kNext, &word)) {
    if (words.place != (word == "next" ? "before" : "after")) road.TakeIfFree(word);
  }
  TakeEdgeOfSide(road, words);
}

// True when the reading counts rows and does nothing else with them: one count of the rows, or
// of the different values of a column that holds each on its own row, which is the same.
bool CountsRowsOnly(const Road& road, const VTable& table) {
  static const RE2 kHowMany(R"(^\s*how\s+many\b)");
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  if (!RE2::PartialMatch(road.lowered, kHowMany) || choices.measures.size() != 1 ||
      !out.shortcut.empty() || !choices.chart.empty() || choices.compare || choices.top ||
      choices.sort || choices.period || choices.having || out.wants_share || out.wants_change ||
      out.wants_trend || !choices.share_of.empty() || !choices.columns.empty()) {
    return false;
  }
  const Measure& measure = choices.measures.front();
  if (measure.agg == "count") return measure.column == "*";
  const VColumn* counted = table.Column(measure.column);
  return measure.agg == "count_distinct" && counted != nullptr && OneRowPerValue(table, *counted);
}

// "how many horses finished before Cassius", "how many titles are listed after X": the rows on
// that side of the one row the filter at `named_at` names are counted, in the file's order.
// Left to the reading of a place column where the table has one ("finished before" is then its
// figure), and to the time column where one orders the rows and the words do not say the list.
// False when the question is no such count; a count whose row is unsure is declined.
bool ReadRowsCountedBeside(Road& road, const VTable& table, const PlaceWords& words,
                           size_t named_at) {
  static const RE2 kListWords(R"(\b(?:listed|shown|list|table|chart)\b)");
  Choices& choices = road.out.choices;
  const Filter named = choices.filters[named_at];
  const VColumn* column = table.Column(named.column);
  const auto other_said = [&](const Filter& filter) {
    return filter.from == "user" && &filter != &choices.filters[named_at];
  };
  const std::string_view place_said(road.lowered.data() + words.start, words.end - words.start);
  if (column == nullptr || words.place == "beside" || !OneTextValueSaid(named) ||
      !CountsRowsOnly(road, table) || !GroupedOnlyByPlaceWords(road, words) ||
      PlaceColumn(table) != nullptr ||
      std::any_of(choices.filters.begin(), choices.filters.end(), other_said) ||
      (TimeColumn(table) != nullptr && !RE2::PartialMatch(place_said, kListWords))) {
    return false;
  }
  const std::string value = named.values.front().get<std::string>();
  const std::optional<Filter> totals_left_out = TotalRowsLeftOut(table, value);
  if (!FileKeepsOrder(road, table) || !totals_left_out) {
    Decline(road, words, "asks for the order of the source's rows, which is not kept");
    return true;
  }
  // Only a value sure to stand on one row: one on several would name no row and count none.
  if (!OneRowPerValue(table, *column) || ColumnsHolding(table, value) != 1) {
    Decline(road, words, StrCat("needs ", value, " to name one row, which is not sure"));
    return true;
  }
  TakePlaceWords(road, words);
  choices.filters.erase(choices.filters.begin() + static_cast<std::ptrdiff_t>(named_at));
  choices.groupings.clear();
  road.out.group_at.clear();
  road.identifiers_named.clear();
  road.noun_columns.clear();
  choices.measures = {Measure{.column = "*", .agg = "count", .from = "user"}};
  choices.output = "number";
  choices.output_from = "user";
  choices.row_place = RowPlace{.place = StrCat("rows_", words.place),
                               .column = column->name,
                               .value = value,
                               .from = "user"};
  LeaveOutTotalRows(road, *totals_left_out);
  road.out.hints.push_back(
      StrCat("the rows ", words.place, " the one of ", value, " in the file are counted"));
  return true;
}

// The row or rows beside the one the filter at `named_at` names.
void ReadBeside(Road& road, const VTable& table, const PlaceWords& words, size_t named_at) {
  if (!ReadRowsCountedBeside(road, table, words, named_at) &&
      !ReadNextInRanking(road, table, words.place, words.start, words.end, named_at) &&
      !ReadFigureBeside(road, table, words.place, words.start, words.end, named_at)) {
    ReadNeighbour(road, table, words, named_at);
  }
}

// Where the question closes with the period the reading took ("... the Kremlin Cup in 2011"),
// the byte it begins at; the question's end otherwise.
size_t EndBeforePeriodSaid(const Road& road) {
  const std::optional<Period>& period = road.out.choices.period;
  if (!period || period->from != "user" || period->relative || period->phrase.empty()) {
    return road.lowered.size();
  }
  static const RE2 kClosing(R"(^\s*[?.!]*\s*$)");
  const std::string phrase = LowerKeepOffsets(period->phrase);
  const size_t at = road.lowered.rfind(phrase);
  if (at == std::string::npos ||
      !RE2::FullMatch(std::string_view(road.lowered).substr(at + phrase.size()), kClosing)) {
    return road.lowered.size();
  }
  return at;
}

// "who finished right before Florea": the question's last words name one row by a part of its
// label; false when they do not. A period said after them ("the Kremlin Cup in 2011") is the time
// of that row where its column holds each cell on one row, and is let go; elsewhere it may tell
// rows of one cell apart and is kept, the row beside then found among the rows of that period.
bool ReadNeighbourOfPart(Road& road, const VTable& table, const std::vector<PlaceWords>& found) {
  if (found.size() != 1) return false;
  std::optional<CellNamed> named = CellNamedByPart(road, table, found.front().end);
  bool period_of_row = false;
  if (!named) {
    const size_t until = EndBeforePeriodSaid(road);
    if (until == road.lowered.size()) return false;
    named = CellNamedByPart(road, table, found.front().end, until);
    const VColumn* column = named ? table.Column(named->column) : nullptr;
    if (column == nullptr) return false;
    period_of_row = EachOnItsOwnRow(table, *column);
  }
  road.Take(named->start, named->end);
  std::vector<Filter>& filters = road.out.choices.filters;
  filters.push_back(
      Filter{.column = named->column, .op = "=", .values = {named->cell}, .from = "user"});
  ReadBeside(road, table, found.front(), filters.size() - 1);
  if (period_of_row && road.out.choices.row_place) {
    road.out.hints.push_back(
        StrCat("“", road.out.choices.period->phrase, "” is taken as the time of ", named->cell));
    road.out.choices.period.reset();
  }
  return true;
}

// "what train no. is above 56324": the question's last word is a code that one text column holds
// on one row; false when it is not.
bool ReadNeighbourOfCode(Road& road, const VTable& table, const std::vector<PlaceWords>& found) {
  if (found.size() != 1) return false;
  const std::optional<CellNamed> named = CellNamedByCode(road, table, found.front().end);
  if (!named) return false;
  road.Take(named->start, named->end);
  std::vector<Filter>& filters = road.out.choices.filters;
  filters.push_back(
      Filter{.column = named->column, .op = "=", .values = {named->cell}, .from = "user"});
  ReadBeside(road, table, found.front(), filters.size() - 1);
  return true;
}

// "what song comes after song 5", "the next opposing team after number 5": the question's last
// words name one row by its number in the column numbering the rows; false when they do not.
bool ReadNeighbourOfNumber(Road& road, const VTable& table, const std::vector<PlaceWords>& found) {
  if (found.size() != 1) return false;
  const std::optional<RowNumberSaid> row = RowNumberedAt(road, table, found.front().end);
  if (!row) return false;
  road.Take(row->start, row->end);
  std::vector<Filter>& filters = road.out.choices.filters;
  filters.push_back(Filter{.column = row->numbering->name,
                           .op = "=",
                           .values = {JsonNumber(static_cast<double>(row->number))},
                           .from = "user"});
  ReadBeside(road, table, found.front(), filters.size() - 1);
  return true;
}

// The index of the filter whose one text value ends the words before `end`, a closing quote
// allowed after it; nullopt when none does.
std::optional<size_t> FilterNamedBefore(const Road& road, size_t end) {
  const std::string_view said_before =
      TrimAsciiSpace(std::string_view(road.lowered).substr(0, end));
  std::string_view unquoted = said_before;
  if (!unquoted.empty() && unquoted.back() == '"') unquoted.remove_suffix(1);
  const std::vector<Filter>& filters = road.out.choices.filters;
  for (size_t index = 0; index < filters.size(); ++index) {
    const Filter& filter = filters[index];
    if (!OneTextValueSaid(filter)) continue;
    const std::string& value = filter.values.front().get<std::string>();
    for (const std::string& said : {LowerKeepOffsets(value), LowerKeepOffsets(BareCell(value))}) {
      if (EndsWithWords(said_before, said) || EndsWithWords(unquoted, said)) return index;
    }
  }
  return std::nullopt;
}

// ""Boxing Helena" came right before what episode": the value named first, the row asked for
// last, so the row asked is on the other side of the value. The question must end with "what"
// or "which" and one noun: a column asked shows its cell, the rows' noun their label, and any
// other noun the column of the value, whose kind of thing is asked for.
bool ReadNeighbourAsked(Road& road, const VTable& table, const std::vector<PlaceWords>& found) {
  if (found.size() != 1) return false;
  const PlaceWords& words = found.front();
  static const RE2 kVerb(
      R"(^\s*"?\s*(?:(?:is|was)\s+)?(?:comes?|came|listed|shown|appears?|appeared)\s+)"
      R"((?:(?:right|just|directly|immediately)\s+)?(?:after|before|following|preceding)\s+$)");
  static const RE2 kAsked(R"(^(?:what|which)\s+([a-z]+)\s*[?.!]?\s*$)");
  std::optional<size_t> named_at;
  for (size_t end = words.start; end > 0 && !named_at; --end) {
    if (!RE2::FullMatch(std::string_view(road.lowered).substr(end, words.end - end), kVerb)) {
      continue;
    }
    named_at = FilterNamedBefore(road, end);
  }
  re2::StringPiece noun;
  if (!named_at ||
      !RE2::FullMatch(std::string_view(road.lowered).substr(words.end), kAsked, &noun)) {
    return false;
  }
  const VColumn* named = table.Column(road.out.choices.filters[*named_at].column);
  if (named == nullptr) return false;
  const size_t noun_at = road.OffsetOf(noun);
  const auto names_rows = [&](const std::pair<size_t, size_t>& span) {
    return span.first <= noun_at && noun_at < span.second;
  };
  const VColumn* shown = AskedColumn(road, table);
  if (shown == nullptr && std::any_of(road.row_nouns.begin(), road.row_nouns.end(), names_rows)) {
    shown = LabelColumn(table);
  } else if (shown == nullptr && road.Free(noun_at, noun_at + noun.size()) &&
             road.out.choices.groupings.empty()) {
    road.Take(noun_at, noun_at + noun.size());
    shown = named;
  }
  if (shown == nullptr) return false;
  PlaceWords flipped = words;
  flipped.place = words.place == "after" ? "before" : "after";
  ReadNeighbour(road, table, flipped, *named_at, shown);
  return true;
}

// True when `noun` names the rows that `label` labels: a word of the label's own name, or any
// noun where the label is the rows' bare "Name" ("the first ship listed" over a Name column).
bool NounOfLabel(const VColumn& label, std::string_view noun) {
  const std::string label_said = LowerKeepOffsets(label.chat.empty() ? label.name : label.chat);
  return Words(label.name) == "name" || !WordIndex(label_said, noun).empty() ||
         !WordIndex(label_said, Singular(noun)).empty();
}

// "what is the first track on the album", "which is the last on the chart": with no column
// asked, the column that labels the rows shows the one at the place, and a free word among the
// place words ("track") names the rows; null where the question says more. Said as "the first
// X listed" with no list named, X must be seen to name the rows: a noun known for them, or one
// the label fits; "who is the first person listed" may ask of a column other than the label.
const VColumn* LabelAtPlace(Road& road, const VTable& table, const PlaceWords& words) {
  static const RE2 kOpening(R"(^\s*(?:who|which|what)(?:\s+(?:is|was))?\s+(?:the\s+)?$)");
  const VColumn* label = LabelColumn(table);
  if ((!words.on_list && !words.listed) || label == nullptr || label->personal ||
      !RE2::FullMatch(std::string_view(road.lowered).substr(0, words.start), kOpening)) {
    return nullptr;
  }
  static const RE2 kWord(R"(([a-z]+))");
  const std::string_view span(road.lowered.data() + words.start, words.end - words.start);
  re2::StringPiece rest(span.data(), span.size()), word;
  std::optional<std::pair<size_t, size_t>> noun;
  bool rows_named = false;
  while (RE2::FindAndConsume(&rest, kWord, &word)) {
    if (RE2::FullMatch(word, PlaceWord())) continue;
    const size_t start = road.OffsetOf(word);
    const auto names_rows = [&](const std::pair<size_t, size_t>& span) {
      return span.first <= start && start < span.second;
    };
    if (noun) return nullptr;
    if (std::any_of(road.row_nouns.begin(), road.row_nouns.end(), names_rows)) {
      rows_named = true;
      continue;
    }
    if (!road.Free(start, start + word.size())) return nullptr;
    noun.emplace(start, start + word.size());
  }
  if (!words.on_list && !rows_named && !noun) return nullptr;
  if (!words.on_list && !rows_named) {
    // A noun the label fits names the rows too: "the first track listed" over a bare Title.
    const std::string said = road.lowered.substr(noun->first, noun->second - noun->first);
    if (!NounOfLabel(*label, said) && !NounFitsRows(table, said)) return nullptr;
  }
  if (noun) road.Take(noun->first, noun->second);
  return label;
}

// True when the reading took the word at `at` as the name of `column`.
bool ColumnNamedAt(const Road& road, const VColumn& column, size_t at) {
  const auto grouped = road.out.group_at.find(column.name);
  if (grouped != road.out.group_at.end() && grouped->second == at) return true;
  for (const std::string& name : {column.chat, column.name}) {
    const std::string said = LowerKeepOffsets(name);
    if (!said.empty() && SaidAt(road, at, said)) return true;
  }
  return false;
}

// True when a column tells when its rows happened though no year or date column was found: its
// name says a time ("Released", "Season"), or most of its cells open with a year ("1990(?)").
// "The last released" then asks for the latest, not the bottom row.
bool TellsTime(const VColumn& column) {
  static const RE2 kTimeName(
      R"(\b(?:date|dates|year|years|released|release|founded|established|built|opened|)"
      R"(season|seasons|time|period|born|died|start|end|began|ended)\b)");
  static const RE2 kYearFirst(R"(^\s*[12]\d{3}\b)");
  if (column.kind == "date" || RE2::PartialMatch(Words(column.name), kTimeName)) return true;
  const auto opens_with_year = [](const std::string& sample) {
    return RE2::PartialMatch(sample, kYearFirst);
  };
  return 2 * std::count_if(column.samples.begin(), column.samples.end(), opens_with_year) >
         static_cast<std::ptrdiff_t>(column.samples.size());
}

// "which is the first venue on the chart", "what is the last score listed": the one word (or
// name) among the place words names a column, whose cell at the place is asked. Null where the
// reading has read anything but that column, or other words stand among the place words, and
// for a column of times: "the first year on the table" may be the earliest as well as the top,
// unless the top or bottom of the list is said too.
const VColumn* ColumnSaidAtPlace(Road& road, const VTable& table, const PlaceWords& words) {
  static const RE2 kOpening(R"(^\s*(?:which|what)(?:\s+(?:is|was))?\s+(?:the\s+)?$)");
  static const RE2 kWord(R"(([a-z]+))");
  const Choices& choices = road.out.choices;
  if ((!words.on_list && !words.listed) || !choices.groupings.empty() || !choices.columns.empty() ||
      choices.period ||
      !RE2::FullMatch(std::string_view(road.lowered).substr(0, words.start), kOpening)) {
    return nullptr;
  }
  const std::string_view span(road.lowered.data() + words.start, words.end - words.start);
  re2::StringPiece rest(span.data(), span.size()), word;
  const VColumn* named = nullptr;
  size_t named_at = 0;
  size_t named_end = 0;
  while (RE2::FindAndConsume(&rest, kWord, &word)) {
    const size_t start = road.OffsetOf(word);
    if (start < named_end || RE2::FullMatch(word, PlaceWord())) continue;
    if (named != nullptr) return nullptr;
    for (const VColumn& column : table.Columns()) {
      if (column.hidden || column.personal || !ColumnNamedAt(road, column, start)) continue;
      if (named != nullptr) return nullptr;
      named = &column;
    }
    if (named == nullptr) return nullptr;
    const std::string said = LowerKeepOffsets(named->chat.empty() ? named->name : named->chat);
    named_at = start;
    named_end = SaidAt(road, start, said) ? start + said.size() : start + word.size();
  }
  // "at the bottom of the chart" says the place on the list, which a time column keeps too.
  if (named == nullptr || ((TellsTime(*named) || YearNumber(*named)) && !words.said_top) ||
      (!choices.date_column.empty() && !EqualFold(choices.date_column, named->name))) {
    return nullptr;
  }
  road.TakeIfFree(re2::StringPiece(road.lowered.data() + named_at, named_end - named_at));
  return named;
}

// True when the place words join a column other than `shown` to another word with "and": "the
// first date and venue on the chart" asks for two cells, of which `shown` is one. A column that
// only names the rows ("the time of the first name on the list") is no second cell.
bool OtherColumnAtPlace(const Road& road, const VTable& table, const VColumn& shown,
                        const PlaceWords& words) {
  static const RE2 kWord(R"(([a-z]+))");
  static const RE2 kAnd(R"(\band\b)");
  const std::string_view span(road.lowered.data() + words.start, words.end - words.start);
  if (!RE2::PartialMatch(span, kAnd)) return false;
  re2::StringPiece rest(span.data(), span.size()), word;
  while (RE2::FindAndConsume(&rest, kWord, &word)) {
    if (RE2::FullMatch(word, PlaceWord())) continue;
    const size_t at = road.OffsetOf(word);
    for (const VColumn& column : table.Columns()) {
      if (&column != &shown && !column.hidden && ColumnNamedAt(road, column, at)) return true;
    }
  }
  return false;
}

// "the first driver to finish in a car made by X", "the last game where Y scored": the first
// (or last) of the rows the reading's conditions pick, in the file's order; with no condition,
// "who was the first driver" asks for the top row's driver. Only when no year or date column
// could order them in time, and only with "first" or "last" said once, free, right before a
// word the reading took as the column shown (the column itself when no row is picked).
void ReadFirstAmongPicked(Road& road, const VTable& table) {
  const Choices& choices = road.out.choices;
  const bool picked = std::any_of(choices.filters.begin(), choices.filters.end(),
                                  [](const Filter& filter) { return filter.from == "user"; });
  const std::optional<Filter> totals_left_out = FileOrderWithoutTotals(road, table);
  if (!ShowsCells(road) || TimeColumn(table) != nullptr || !totals_left_out) return;
  static const RE2 kEdge(R"(\b(first|last)\s+([a-z]+))");
  // "first name" is a column of its own; "first place" a rank a cell holds.
  static const RE2 kRankWord(
      R"(^(?:place|position|prize|time|times|round|half|quarter|name|names|one|ones|two|three)$)");
  std::optional<PlaceWords> found;
  size_t named_at = 0;
  re2::StringPiece rest(road.lowered), word, next;
  while (RE2::FindAndConsume(&rest, kEdge, &word, &next)) {
    const size_t start = road.OffsetOf(word);
    if (!road.Free(start, start + word.size())) continue;
    const size_t next_at = road.OffsetOf(next);
    if (found || road.Free(next_at, next_at + 1) || RE2::FullMatch(next, kRankWord)) return;
    found = PlaceWords{.place = std::string(word), .start = start, .end = start + word.size()};
    named_at = next_at;
  }
  if (!found) return;
  const VColumn* shown = ShownColumn(road, table, nullptr);
  if (shown == nullptr || shown->personal) return;
  if (!picked && (!ColumnNamedAt(road, *shown, named_at) || TellsTime(*shown))) return;
  // "Who was the first pick" asks for whoever holds the number, never the number itself.
  static const RE2 kWho(R"(^\s*(?:who|whom)\b)");
  if (shown->kind == "number" && RE2::PartialMatch(road.lowered, kWho)) return;
  ReadAsPlace(road, *shown, {.place = found->place}, *found);
  LeaveOutTotalRows(road, *totals_left_out);
}

// "what is the first lake", "who was the last commissioner": the edge word and one free noun
// end the question, the noun naming the rows. Without a year or date column the row is the one at
// that place in the file; with one, the rows' label is ranked by it.
void ReadEdgeOfKind(Road& road, const VTable& table) {
  static const RE2 kEdgeOfKind(
      R"(^\s*(?:who|what|which)\s+(?:is|was|were|are)\s+the\s+((first|last)\s+([a-z]+))\s*[?.!]?\s*$)");
  re2::StringPiece whole, edge, noun;
  if (!RE2::FullMatch(road.lowered, kEdgeOfKind, &whole, &edge, &noun)) return;
  const size_t start = road.OffsetOf(whole);
  const size_t noun_at = road.OffsetOf(noun);
  const VColumn* label = LabelColumn(table);
  if (!road.Free(start, start + whole.size()) || !ShowsCells(road) ||
      !road.out.choices.groupings.empty() || !road.out.choices.columns.empty() ||
      !road.out.choices.filters.empty() || label == nullptr || label->personal || label->hidden) {
    return;
  }
  // Only a noun known to name the rows, or a word of the label's own name: any other ("the
  // first opponenet") may be a column misspelt, whose cell the label is not.
  const std::string label_said = LowerKeepOffsets(label->chat.empty() ? label->name : label->chat);
  const bool names_rows =
      std::any_of(road.row_nouns.begin(), road.row_nouns.end(),
                  [&](const std::pair<size_t, size_t>& span) { return span.first == noun_at; });
  if (!names_rows && WordIndex(label_said, noun).empty() &&
      WordIndex(label_said, Singular(std::string(noun))).empty()) {
    return;
  }
  const PlaceWords words{.place = std::string(edge), .start = start, .end = noun_at};
  const VColumn* time = TimeColumn(table);
  if (time == nullptr) {
    const std::optional<Filter> totals_left_out = FileOrderWithoutTotals(road, table);
    if (!totals_left_out) return;
    road.Take(noun_at, noun_at + noun.size());
    ReadAsPlace(road, *label, {.place = words.place}, words);
    LeaveOutTotalRows(road, *totals_left_out);
    return;
  }
  if (time == label || label->kind != "text") return;
  const bool earliest = edge == "first";
  road.Take(start, start + whole.size());
  RankByTime(road, *label, *time, earliest);
  road.out.hints.push_back(
      StrCat(label->name, " is ranked by the ", earliest ? "earliest" : "latest", " ", time->name));
}

// "who directed the last episode", "the title of the first episode": over rows in time, with a
// column asked, the one free noun ending the question after "first" or "last" names the rows,
// which the earliest or latest of them is then asked of (ReadFirstOrLast).
void TakeRowsNounAtEdgeInTime(Road& road, const VTable& table) {
  static const RE2 kEdgeNoun(R"(\b(?:first|last)\s+([a-z]+)\s*[?.!]?\s*$)");
  re2::StringPiece noun;
  const VColumn* time = TimeColumn(table);
  if (time == nullptr || !RE2::PartialMatch(road.lowered, kEdgeNoun, &noun)) return;
  const size_t start = road.OffsetOf(noun);
  const size_t edge_at = road.lowered.rfind(' ', start - 1);
  const VColumn* asked = AskedColumn(road, table);
  if (!road.Free(start, start + noun.size()) || edge_at == std::string::npos ||
      !road.Free(edge_at + 1, start - 1) || asked == nullptr || asked == time ||
      asked->kind != "text" || asked->personal || !ShowsCells(road)) {
    return;
  }
  road.Take(start, start + noun.size());
}

}  // namespace

bool SaidAt(const Road& road, size_t at, std::string_view value) {
  const std::string lower = LowerKeepOffsets(value);
  if (lower.empty() || road.lowered.compare(at, lower.size(), lower) != 0) return false;
  const size_t end = at + lower.size();
  return end == road.lowered.size() ||
         std::isalnum(static_cast<unsigned char>(road.lowered[end])) == 0;
}

void ReadRowOrder(Road& road, const VTable* table) {
  const std::optional<PlaceWords> edge = EdgeWords(road);
  const std::vector<PlaceWords> neighbours = NeighbourWords(road);
  if (table == nullptr || (edge && !neighbours.empty())) {
    if (edge) Decline(road, *edge, "asks for the order of the file's rows, which is not read");
    return;
  }
  if (edge) {
    // "The first year on the table" is the earliest year, whichever row the file puts on top.
    if (!edge->said_top && ReadEdgeTimeOnList(road, *table, edge->start, edge->end)) return;
    // Words of the list itself ("the last winner on this chart", "the first title in the
    // table") place the row on the list as written, even over rows in time: the list is what
    // the person reads from, and a list in time is written in that order anyway.
    const std::optional<Filter> totals_left_out = FileOrderWithoutTotals(road, *table);
    if (!totals_left_out) {
      Decline(road, *edge, "asks for the order of the file's rows, which is not kept");
      return;
    }
    // "the top of the list" is no ranking of a figure.
    if (edge->said_top) {
      road.out.choices.top.reset();
      road.out.wants_rank = false;
      road.out.rank_asc = false;
    }
    const VColumn* shown = ColumnOfPlacedRow(road, *table, edge->start, edge->end);
    if (shown == nullptr) shown = ColumnAskedOfListedRow(road, *table, edge->start, edge->end);
    if (shown != nullptr) ShowOnlyCells(road);
    if (shown == nullptr) shown = ShownColumn(road, *table, nullptr);
    if (shown == nullptr && ShowsCells(road)) shown = LabelAtPlace(road, *table, *edge);
    if (shown == nullptr && ShowsCells(road)) shown = ColumnSaidAtPlace(road, *table, *edge);
    // "what name is last on the list": the noun before the place words names the rows.
    if (shown == nullptr && ShowsCells(road) && road.out.choices.groupings.empty()) {
      if (const auto noun = RowsNamedByAnswerNoun(road, *table, edge->start)) {
        if (road.Free(noun->start, noun->end)) road.Take(noun->start, noun->end);
        shown = noun->label;
      }
    }
    if (shown == nullptr || shown->personal || !ShowsCells(road) ||
        OtherColumnAtPlace(road, *table, *shown, *edge)) {
      Decline(road, *edge, "asks for a place among the rows in a way that is not read");
      return;
    }
    ReadAsPlace(road, *shown, {.place = edge->place}, *edge);
    LeaveOutTotalRows(road, *totals_left_out);
    TakeWordsNamingShown(road, *table);
    return;
  }
  std::vector<PlaceWords> naming;
  for (const PlaceWords& words : neighbours) {
    if (FilterNamedAt(road, *table, words.end)) {
      naming.push_back(words);
    } else if (const std::optional<PlaceWords> act = PlaceBeforeAct(road, *table, words)) {
      naming.push_back(*act);
    }
  }
  // "who came before A and after B" asks for more than one neighbour.
  if (naming.size() > 1) {
    Decline(road, naming.front(), "asks for more than one neighbouring row");
  } else if (naming.size() == 1) {
    const size_t named_at = *FilterNamedAt(road, *table, naming.front().end);
    // "the game after Oklahoma State": "at Oklahoma State" names the row, not "Oklahoma".
    if (const auto longer = OpponentCellSaidAt(road, *table, naming.front().end)) {
      Filter& named = road.out.choices.filters[named_at];
      named.column = longer->column;
      named.values = {longer->cell};
      road.Take(longer->start, longer->end);
    }
    ReadBeside(road, *table, naming.front(), named_at);
    if (road.out.choices.row_place) {
      road.Take(naming.front().act_start, naming.front().act_end);
    }
    // "the game" of "after the game at X" names the rows, as the noun the question opens with.
    if (const auto row = RowNamedByValueAt(road, naming.front().end);
        row && road.out.choices.row_place && road.Free(row->noun_at, row->noun_end)) {
      road.Take(row->noun_at, row->noun_end);
    }
  } else if (!ReadNeighbourAsked(road, *table, neighbours) &&
             !ReadNeighbourOfPart(road, *table, neighbours) &&
             !ReadNeighbourOfNumber(road, *table, neighbours) &&
             !ReadNeighbourOfCode(road, *table, neighbours)) {
    // A time the verb names ("the last locomotive to enter service") orders the rows before
    // the file's order could.
    ReadFirstToComeAbout(road, *table);
    if (!road.out.choices.top) ReadCameAboutAtEdge(road, *table);
    if (!road.out.choices.top) ReadFirstAmongPicked(road, *table);
    if (!road.out.choices.row_place && !road.out.choices.top) ReadEdgeOfKind(road, *table);
    if (!road.out.choices.row_place) TakeRowsNounAtEdgeInTime(road, *table);
    if (!road.out.choices.row_place && !road.out.choices.top) {
      ReadFirstOfPickedKind(road, *table, KeepsFileOrder(road, *table));
    }
    if (!road.out.choices.row_place && !road.out.choices.top) {
      ReadCellOfEdgeRow(road, *table, KeepsFileOrder(road, *table));
    }
  }
}

}  // namespace ks::answer::internal
