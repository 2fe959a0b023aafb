// Words that say only which rows a figure is over, or that a cell is filled in.
//
// "where population is given", "that have an abundance recorded", "are priced": the column
// named holds something, so the rows kept are those whose cell is filled in; a measure or
// grouping read from the column's name there is no figure of the question. "cities marked as
// primary capitals", "metro areas flagged as highlighted": the verb only says the rows hold the
// value the reading took. "across the whole history", "in the price history" over a dated table of
// prices, "on record" and "in the voyage log" say the rows are the table's own.
#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/everyday_column_names.h"
#include "answer/reader_flags.h"
#include "answer/reader_road.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer::internal {
namespace {

// The words that say a cell holds something.
constexpr std::string_view kPresenceWords =
    R"((?:given|known|recorded|listed|stated|entered|filled\s+in|on\s+record|on\s+file))";

// True when a negation stands right before `at` ("do not have a population given").
bool NegatedBefore(const Road& road, size_t at) {
  static const RE2 kNegated(R"((?:\bnot|\bnever|\bno|n['’]t)\s+$)");
  return RE2::PartialMatch(re2::StringPiece(road.lowered.data(), at), kNegated);
}

// True when every word of [start, end) outside [name_start, name_end) is free.
bool FreeBesideName(const Road& road, size_t start, size_t end, size_t name_start,
                    size_t name_end) {
  return road.Free(start, name_start) && road.Free(name_end, end);
}

// Drops the measures and groupings that were read from the column's name at [start, end):
// said in a condition of presence, the name is no figure and no breakdown. The measures of the
// column are matched to where their terms begin in order; false when that cannot be done, or a
// figure of the dictionary was read, which cannot be told apart from the column.
bool DropReadingsOfName(Road& road, const VColumn& column, size_t start, size_t end) {
  Choices& choices = road.out.choices;
  const auto within = [&](size_t at) { return at >= start && at < end; };
  const auto of_column = [&](const auto& entry) { return entry.first == column.name; };
  const auto measured = [&](const Measure& measure) { return measure.column == column.name; };
  if (std::any_of(choices.measures.begin(), choices.measures.end(),
                  [](const Measure& measure) { return measure.measure_id != 0; }) ||
      std::count_if(choices.measures.begin(), choices.measures.end(), measured) !=
          std::count_if(road.measure_at.begin(), road.measure_at.end(), of_column)) {
    return false;
  }
  std::vector<Measure> kept;
  auto place = road.measure_at.begin();
  for (const Measure& measure : choices.measures) {
    if (!measured(measure)) {
      kept.push_back(measure);
      continue;
    }
    place = std::find_if(place, road.measure_at.end(), of_column);
    if (within(place->second)) {
      place = road.measure_at.erase(place);
      continue;
    }
    ++place;
    kept.push_back(measure);
  }
  choices.measures = std::move(kept);
  std::erase_if(road.figures, [&](const Road::Figure& figure) {
    return figure.column == column.name && within(figure.start);
  });
  const auto grouped = road.out.group_at.find(column.name);
  if (grouped != road.out.group_at.end() && within(grouped->second)) {
    road.out.group_at.erase(grouped);
    std::erase_if(choices.groupings,
                  [&](const Grouping& grouping) { return grouping.column == column.name; });
  }
  return true;
}

// Keeps the rows whose cell of the column, named at [name_start, name_end), is filled in
// (`op` "not_null") or empty ("is_null"), the condition said at [start, end).
void KeepFilled(Road& road, const VColumn& column, const std::vector<Hit>& values, size_t start,
                size_t end, size_t name_start, size_t name_end, std::string_view op) {
  // "listed as Japan", "recorded by the agency": the words after say more than presence.
  static const RE2 kSaysMore(R"(^\s+(?:as|by|to|under|against)\b)");
  Choices& choices = road.out.choices;
  // A value read from the name's words is a condition of its own.
  const bool value_read = std::any_of(values.begin(), values.end(), [&](const Hit& hit) {
    return hit.a < name_end && hit.b > name_start;
  });
  if (value_read || !FreeBesideName(road, start, end, name_start, name_end) ||
      NegatedBefore(road, start) || choices.compare || choices.top ||
      RE2::PartialMatch(std::string_view(road.lowered).substr(end), kSaysMore)) {
    return;
  }
  const bool kept = std::any_of(choices.filters.begin(), choices.filters.end(),
                                [&](const Filter& filter) { return filter.column == column.name; });
  if (kept || !DropReadingsOfName(road, column, name_start, name_end)) return;
  road.Take(start, end);
  choices.filters.push_back(Filter{.column = column.name, .op = std::string(op), .from = "user"});
  road.out.hints.push_back(StrCat("“", TrimSpace(road.question.substr(start, end - start)),
                                  "” keeps the rows whose ", column.name,
                                  op == "is_null" ? " is empty" : " is filled in"));
}

// KeepFilled for the column the words at [name_start, name_end) name.
void KeepNamedFilled(Road& road, const VTable& table, const std::vector<Hit>& values, size_t start,
                     size_t end, size_t name_start, size_t name_end,
                     std::string_view op = "not_null") {
  const std::string_view said =
      std::string_view(road.lowered).substr(name_start, name_end - name_start);
  const VColumn* column = ColumnNamed(table, said);
  if (column != nullptr) KeepFilled(road, *column, values, start, end, name_start, name_end, op);
}

// "(where population is given)", "with a price listed", "whose elevation is known".
void ReadWhereGiven(Road& road, const VTable& table, const std::vector<Hit>& values) {
  static const RE2 kWhere(
      StrCat(R"((\(?\s*\b(?:where|with|whose)\s+(?:(?:an?|the|their|its)\s+)?([a-z][a-z ]*?)\s+)",
             R"((?:(?:is|are|was|were)\s+)?)", kPresenceWords, R"(\b\s*\)?))"));
  re2::StringPiece rest(road.lowered), said, name;
  while (RE2::FindAndConsume(&rest, kWhere, &said, &name)) {
    const size_t start = road.OffsetOf(said);
    KeepNamedFilled(road, table, values, start, start + said.size(), road.OffsetOf(name),
                    road.OffsetOf(name) + name.size());
  }
}

// "how many isotopes have an abundance?": said at the close of a count, having a figure is
// having it filled in, whatever it is; a count is never the figure added up. "Have no points"
// is left to the readings of zero.
void ReadHavingAtEnd(Road& road, const VTable& table, const std::vector<Hit>& values) {
  static const RE2 kHowMany(R"(^\s*how\s+many\b)");
  static const RE2 kHaving(
      R"(\b((?:(?:that|which|who)\s+)?(?:have|has|had|having)\s+an?\s+)([a-z][a-z ]*?)\s*[?.!]?\s*$)");
  re2::StringPiece said, name;
  if (!RE2::PartialMatch(road.lowered, kHowMany) ||
      !RE2::PartialMatch(road.lowered, kHaving, &said, &name)) {
    return;
  }
  const VColumn* column = ColumnNamed(table, std::string_view(name.data(), name.size()));
  if (column == nullptr || column->kind != "number") return;
  const size_t start = road.OffsetOf(said);
  const size_t name_at = road.OffsetOf(name);
  KeepNamedFilled(road, table, values, start, name_at + name.size(), name_at,
                  name_at + name.size());
}

// "that have an elevation recorded"; "have no elevation given (blank)" keeps the empty ones. A
// text or date column so said is ReadEmptyCells' to read, beside its marks of blank cells.
void ReadHavingGiven(Road& road, const VTable& table, const std::vector<Hit>& values) {
  ReadHavingAtEnd(road, table, values);
  static const RE2 kHaving(StrCat(
      R"(\b((?:(?:that|which|who)\s+)?(?:have|has|had|having)\s+(?:(an?|the|their|its|no)\s+)?)",
      R"(([a-z][a-z ]*?)\s+)", kPresenceWords,
      R"(\b(?:\s*\(\s*(?:(blank|empty|missing|none|null)|non-?blank|not\s+blank|non-?empty|)",
      R"(not\s+empty|filled(?:\s+in)?)\s*\))?))"));
  re2::StringPiece rest(road.lowered), said, article, name, blank;
  while (RE2::FindAndConsume(&rest, kHaving, &said, &article, &name, &blank)) {
    const size_t start = road.OffsetOf(said);
    const VColumn* column = ColumnNamed(table, std::string_view(name.data(), name.size()));
    const bool none = article == "no";
    // "(blank)" after "have no" says it again; after "have a" it says the opposite.
    const bool marked = !said.empty() && said[said.size() - 1] == ')';
    if (column == nullptr || column->kind != "number" || (marked && none != !blank.empty())) {
      continue;
    }
    KeepNamedFilled(road, table, values, start, start + said.size(), road.OffsetOf(name),
                    road.OffsetOf(name) + name.size(), none ? "is_null" : "not_null");
  }
}

// The price column a participle is made from ("priced" of price); null when none. Other
// figures' participles say more than that a figure is given: "delayed" flights have a delay
// above zero, "highlighted" ones a flag set.
const VColumn* ColumnOfParticiple(const VTable& table, std::string_view participle) {
  const std::string_view stem = participle.substr(0, participle.size() - 1);
  if (stem != "price" && stem != "fee") return nullptr;
  return PriceColumnOf(table, participle, true);
}

// "how many machine types are priced": said of the rows, the participle of their price's name
// says they have one, so the rows kept are those whose cell is filled in. "Priced at 5" or
// "priced above 5" says more, and is left to the conditions.
void ReadParticipleOfFigure(Road& road, const VTable& table, const std::vector<Hit>& values) {
  static const RE2 kParticiple(R"(\b(?:is|are|was|were|be|been)\s+([a-z]{3,}d)\b)");
  static const RE2 kSaysMore(
      R"(^\s+(?:at|as|by|to|under|over|above|below|between|from|more|less|higher|lower|than|for)\b)");
  re2::StringPiece rest(road.lowered), participle;
  while (RE2::FindAndConsume(&rest, kParticiple, &participle)) {
    const size_t start = road.OffsetOf(participle);
    const size_t end = start + participle.size();
    const VColumn* column =
        ColumnOfParticiple(table, std::string_view(participle.data(), participle.size()));
    if (column == nullptr ||
        RE2::PartialMatch(std::string_view(road.lowered).substr(end), kSaysMore)) {
      continue;
    }
    KeepFilled(road, *column, values, start, end, start, end, "not_null");
  }
}

// True when every cell of the column was sampled: a word that is none of them is no value of it.
bool AllCellsSampled(const VColumn& column) {
  return column.distinct > 0 && static_cast<size_t>(column.distinct) <= column.samples.size();
}

// "primary (national) capital": one plain word in brackets between a kept value and the name of
// its own column glosses the value. The name says what the value is, which the filter holds, so
// a grouping read from it is dropped.
void ReadGlossBeforeColumn(Road& road, const Hit& value) {
  static const RE2 kGloss(R"(^(\s*\(\s*[a-z]+\s*\)\s*)([a-z]+))");
  const VColumn& column = *value.term->col;
  re2::StringPiece gloss, name;
  const re2::StringPiece after(road.lowered.data() + value.b, road.lowered.size() - value.b);
  if (!RE2::PartialMatch(after, kGloss, &gloss, &name) || !AllCellsSampled(column)) return;
  const size_t gloss_at = road.OffsetOf(gloss);
  const size_t name_at = road.OffsetOf(name);
  const auto grouped = road.out.group_at.find(column.name);
  // The word in brackets as typed: a capital would make it a name or a code.
  const std::string_view typed = road.question.substr(gloss_at, gloss.size());
  const bool plain =
      std::none_of(typed.begin(), typed.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
  if (!plain || !road.Free(gloss_at, name_at) || grouped == road.out.group_at.end() ||
      grouped->second != name_at ||
      !NamesColumn(std::string_view(name.data(), name.size()), column)) {
    return;
  }
  road.out.group_at.erase(grouped);
  std::erase_if(road.out.choices.groupings,
                [&](const Grouping& grouping) { return grouping.column == column.name; });
  road.Take(gloss_at, name_at);
  road.out.hints.push_back(StrCat("“", TrimSpace(typed), "” glosses the value kept"));
}

void PassOver(Road& road, size_t start, size_t end, std::string_view says) {
  road.Take(start, end);
  road.out.hints.push_back(
      StrCat("“", TrimSpace(road.question.substr(start, end - start)), "” ", says));
}

// True when the table's figures are prices: a table of trading days (open, high, low, close) or
// one with a column named as a price.
bool HoldsPrices(const VTable& table) {
  static const RE2 kPrice(R"(\bprices?\b)");
  return IsPriceTable(table) ||
         std::any_of(table.Columns().begin(), table.Columns().end(), [](const VColumn& column) {
           return column.kind == "number" && RE2::PartialMatch(Words(column.name), kPrice);
         });
}

bool NamesAColumnWord(const VTable& table, std::string_view word) {
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    for (const absl::string_view part : absl::StrSplit(column.words, ' ', absl::SkipEmpty())) {
      if (std::string_view(part.data(), part.size()) == word) return true;
    }
    return false;
  });
}

// "across the whole history", "in the price history": over a dated table, its history is all of
// its rows.
void PassOverHistory(Road& road, const VTable& table) {
  static const RE2 kHistory(
      StrCat(R"(\b((?:in|across|over|throughout|for|of)\s+(?:the|this|its)\s+)",
             R"((?:(?:whole|entire|full|complete)\s+)?(?:(price|trading|stock)\s+)?history))",
             R"(\s*[?.!]?\s*$)"));
  re2::StringPiece said, kind;
  if (table.DateColumns().empty() || NamesAColumnWord(table, "history") ||
      !RE2::PartialMatch(road.lowered, kHistory, &said, &kind) || road.out.choices.period) {
    return;
  }
  const size_t start = road.OffsetOf(said);
  const size_t end = start + said.size();
  if (kind.empty()) {
    if (road.Free(start, end)) PassOver(road, start, end, "is every row of the table");
    return;
  }
  // The kind of history may have been read as the rows' own noun ("price" of prices.csv).
  const size_t kind_at = road.OffsetOf(kind);
  const size_t kind_end = kind_at + kind.size();
  const bool rows_noun = std::any_of(
      road.row_nouns.begin(), road.row_nouns.end(),
      [&](const auto& span) { return span.first == kind_at && span.second == kind_end; });
  if (!HoldsPrices(table) || !road.Free(start, kind_at) || !road.Free(kind_end, end) ||
      !(rows_noun || road.Free(kind_at, kind_end))) {
    return;
  }
  PassOver(road, start, end, "is every row of the table");
}

// "the hottest day on record": the rows kept are the table's own.
void PassOverOnRecord(Road& road, const VTable& table) {
  static const RE2 kOnRecord(R"(\b(on\s+record)\b)");
  re2::StringPiece said;
  if (NamesAColumnWord(table, "record") || !RE2::PartialMatch(road.lowered, kOnRecord, &said)) {
    return;
  }
  const size_t start = road.OffsetOf(said);
  if (road.Free(start, start + said.size()) && !NegatedBefore(road, start)) {
    PassOver(road, start, start + said.size(), "says only that the rows are in the table");
  }
}

// "codes registered in Munich", "offices located in Belfast", "firms based in London": before a
// place the reading kept, the verb says only that the rows are there. Not where a column is
// named by the verb ("registered_at").
void PassOverPlaceVerbs(Road& road, const VTable& table) {
  static const RE2 kVerb(
      R"(\b(registered|located|based|situated|headquartered)\s+(?:in|at)\s+(?:the\s+)?()\w)");
  re2::StringPiece rest(road.lowered), verb, next;
  while (RE2::FindAndConsume(&rest, kVerb, &verb, &next)) {
    const size_t start = road.OffsetOf(verb);
    const size_t next_at = road.OffsetOf(next);
    const std::string_view word(verb.data(), verb.size());
    if (!road.Free(start, start + verb.size()) || road.Free(next_at, next_at + 1) ||
        NamesAColumnWord(table, word) || road.out.choices.filters.empty()) {
      continue;
    }
    PassOver(road, start, start + verb.size(), "says only where the rows are");
  }
}

// True when the bytes [start, end) are all free or all within a span read as the rows' noun.
bool FreeOrRowNoun(const Road& road, size_t start, size_t end) {
  return road.Free(start, end) ||
         std::any_of(road.row_nouns.begin(), road.row_nouns.end(),
                     [&](const auto& span) { return span.first <= start && end <= span.second; });
}

// "in the voyages log", "in the Zephyr.js release list", "in the vessel voyage table": the
// list named by the rows' noun, a word of the table's name or a subject of every row is the
// table itself.
void PassOverRowsListSaid(Road& road, const VTable& table) {
  static const RE2 kList(
      R"(\b((?:in|from|on|across|throughout|within)\s+(?:the|this|its)\s+)((?:[a-z0-9][a-z0-9.\-]*\s+){0,3})(?:log|list|table|history|register|file|records|data)\b)");
  re2::StringPiece rest(road.lowered), opening, words;
  while (RE2::FindAndConsume(&rest, kList, &opening, &words)) {
    const size_t start = road.OffsetOf(opening);
    const size_t words_at = road.OffsetOf(words);
    const size_t end = road.OffsetOf(rest);
    if (!road.Free(start, words_at) || !road.Free(words_at + words.size(), end)) continue;
    bool named = true;
    size_t at = words_at;
    for (const absl::string_view part :
         absl::StrSplit(absl::string_view(words.data(), words.size()), ' ', absl::SkipEmpty())) {
      const std::string_view word(part.data(), part.size());
      at = road.lowered.find(word, at);
      named = named && FreeOrRowNoun(road, at, at + word.size()) &&
              (SaysTheRowsNoun(road, table, word) || NamesEveryRow(table, word));
      at += word.size();
    }
    if (named) PassOver(road, start, end, "is the table itself");
  }
}

}  // namespace

void ReadGivenColumns(Road& road, const VTable* table, const std::vector<Hit>& values) {
  if (table == nullptr) return;
  ReadWhereGiven(road, *table, values);
  ReadHavingGiven(road, *table, values);
  ReadParticipleOfFigure(road, *table, values);
}

// The value hit that begins at `at` whose column a condition keeps to or leaves out; null when
// none.
const Hit* ValueOfConditionAt(const Road& road, const std::vector<Hit>& values, size_t at) {
  for (const Hit& hit : values) {
    if (hit.a != at || hit.term == nullptr || hit.term->col == nullptr) continue;
    const std::string& column = hit.term->col->name;
    const bool set = std::any_of(road.out.choices.filters.begin(), road.out.choices.filters.end(),
                                 [&](const Filter& filter) {
                                   return filter.column == column &&
                                          (filter.op == "=" || filter.op == "in" ||
                                           filter.op == "!=" || filter.op == "not_in");
                                 });
    if (set) return &hit;
  }
  return nullptr;
}

void ReadMarkedValues(Road& road, const VTable* table, const std::vector<Hit>& values) {
  if (table == nullptr) return;
  static const RE2 kMarked(
      StrCat(R"(\b((?:marked|flagged|labell?ed|tagged|designated|classed|classified)\s+as\s+)",
             R"((?:(?:an?|the)\s+)?)([a-z]))"));
  re2::StringPiece rest(road.lowered), said, next;
  while (RE2::FindAndConsume(&rest, kMarked, &said, &next)) {
    const size_t start = road.OffsetOf(said);
    const Hit* value = KeptValueAt(road, values, road.OffsetOf(next));
    if (value == nullptr || !road.Free(start, start + said.size()) || NegatedBefore(road, start)) {
      continue;
    }
    PassOver(road, start, start + said.size(), "says the rows hold the value kept");
    ReadGlossBeforeColumn(road, *value);
  }
  // "not counting those marked No Data", "counties labelled Urban": the value right after the
  // participle is one a condition keeps to or leaves out.
  static const RE2 kMarkedValue(
      R"(\b((?:those|ones|rows|entries|[a-z]+s)\s+)((?:marked|flagged|labell?ed|tagged)\s+)([a-z0-9]))");
  rest = re2::StringPiece(road.lowered);
  re2::StringPiece rows;
  while (RE2::FindAndConsume(&rest, kMarkedValue, &rows, &said, &next)) {
    const size_t start = road.OffsetOf(said);
    const Hit* value = ValueOfConditionAt(road, values, road.OffsetOf(next));
    if (value == nullptr || !road.Free(start, start + said.size()) || NegatedBefore(road, start)) {
      continue;
    }
    PassOver(road, start, start + said.size(), "says the rows hold the value");
  }
}

namespace {

// "the first year with a volcanic activity entry", "months with storm records": after "with" and a
// value a condition keeps, a plain word for rows says only that the rows hold that value. Not
// after "without" ("the first year without a flood entry" asks of years with none, which a
// condition on rows cannot keep), not where a column is named by the word ("records" of a
// sports table), nor in a count, where the word may be what is counted.
void PassOverRowWordsAfterValue(Road& road, const VTable& table, const std::vector<Hit>& values) {
  static const RE2 kWith(R"(\bwith\s+(?:(?:an?|any)\s+)?()[a-z0-9])");
  static const RE2 kRowWord(R"(^\s+(entry|entries|record|records|row|rows)\b)");
  static const RE2 kCount(R"(\b(?:how\s+many|number\s+of|count)\b)");
  if (RE2::PartialMatch(road.lowered, kCount)) return;
  re2::StringPiece rest(road.lowered), next;
  while (RE2::FindAndConsume(&rest, kWith, &next)) {
    const Hit* value = KeptValueAt(road, values, road.OffsetOf(next));
    if (value == nullptr) continue;
    re2::StringPiece word;
    const re2::StringPiece after(road.lowered.data() + value->b, road.lowered.size() - value->b);
    if (!RE2::PartialMatch(after, kRowWord, &word)) continue;
    const size_t start = road.OffsetOf(word);
    const std::string_view said(word.data(), word.size());
    if (!road.Free(start, start + word.size()) || NamesAColumnWord(table, Singular(said)) ||
        NamesAColumnWord(table, said)) {
      continue;
    }
    PassOver(road, start, start + word.size(), "names the rows that hold the value");
  }
}

}  // namespace

void PassOverRowWordsOfValues(Road& road, const VTable* table, const std::vector<Hit>& values) {
  if (table != nullptr) PassOverRowWordsAfterValue(road, *table, values);
}

void PassOverFillerWords(Road& road, const VTable* table) {
  if (table == nullptr) return;
  PassOverHistory(road, *table);
  PassOverOnRecord(road, *table);
  PassOverPlaceVerbs(road, *table);
  PassOverRowsListSaid(road, *table);
}

const Hit* KeptValueAt(const Road& road, const std::vector<Hit>& values, size_t at) {
  for (const Hit& hit : values) {
    if (hit.a != at || hit.term == nullptr || hit.term->col == nullptr) continue;
    const std::string& column = hit.term->col->name;
    const bool kept =
        std::any_of(road.out.choices.filters.begin(), road.out.choices.filters.end(),
                    [&](const Filter& filter) {
                      return filter.column == column && (filter.op == "=" || filter.op == "in");
                    });
    if (kept) return &hit;
  }
  return nullptr;
}

}  // namespace ks::answer::internal
