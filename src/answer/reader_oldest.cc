// "Who was the oldest victim", "the youngest player", "the oldest car", "the newest film": the
// row whose age, birth or year is the extreme one, shown by the column that names the rows.
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/check.h"
#include "answer/reader_road.h"
#include "answer/reader_superlative_subjects.h"
#include "answer/table_terms.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The free word asking for an age, with its bytes and what it asks.
struct AgeWord {
  size_t start = 0;
  size_t end = 0;
  bool old = false;    // "oldest" rather than "youngest" or "newest"
  bool young = false;  // "youngest", which only an age or a birth says
};

std::optional<AgeWord> FindAgeWord(const Road& road) {
  static const RE2 kWord(R"(\b(oldest|youngest|newest|latest|most\s+recent)\b)");
  re2::StringPiece word;
  if (!RE2::PartialMatch(road.lowered, kWord, &word)) return std::nullopt;
  const size_t start = road.OffsetOf(word);
  if (!road.Free(start, start + word.size())) return std::nullopt;
  return AgeWord{.start = start,
                 .end = start + word.size(),
                 .old = word == "oldest",
                 .young = word == "youngest"};
}

// The one visible column of the table whose name's words match `names` and that `fits`; null
// when none or several.
template <class Fits>
const VColumn* OneColumn(const VTable& table, const RE2& names, Fits fits) {
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    if (column.hidden || !fits(column) || !RE2::PartialMatch(Words(column.name), names))
      return false;
    return true;
  });
}

bool IsNumber(const VColumn& column) { return column.kind == "number" && column.role != "id"; }
// A year number or a date: the row at the earliest date is ranked as the first is.
bool IsTime(const VColumn& column) { return YearNumber(column) || column.kind == "date"; }

// The column that says how old a row is, and whether its largest value is the oldest: an age
// (the largest is the oldest), else a year or date of birth (the earliest is), else for things a
// year or date of making ("Year built", "Founded", "Launched") or, where the rows were named by
// the table's own noun, its one year or date column.
struct Ageing {
  const VColumn* column = nullptr;
  bool largest_is_oldest = false;
};

Ageing AgeingColumn(const VTable& table, const AgeWord& word, bool person, bool rows_named) {
  static const RE2 kAge(R"(^age\b|\bage$)");
  static const RE2 kBirth(R"(\b(?:born|birth|birthday|dob|birthdate)\b)");
  static const RE2 kMade(
      R"(\b(?:built|founded|established|released|release|opened|launched|made|formed|constructed|manufactured|introduced|debut)\b)");
  if (word.old || word.young) {
    if (const VColumn* age = OneColumn(table, kAge, IsNumber)) return {age, true};
  }
  if (const VColumn* birth = OneColumn(table, kBirth, IsTime)) return {birth, false};
  if (person || word.young) return {};
  if (const VColumn* made = OneColumn(table, kMade, IsTime)) return {made, false};
  if (const VColumn* time = TimeColumn(table); rows_named && time != nullptr && IsTime(*time)) {
    return {time, false};
  }
  return {};
}

// The one column that names the rows: a text column called the display name ("dname", as lists
// of game items and departments head it, or "localized_name", the name shown beside a key), else
// one called name or title, else one whose name ends in "name"; null when none or several,
// or when it is not to be shown. Beside a personal name, one ending in "name" names something
// else of the row ("currency_name").
const VColumn* NameColumn(const VTable& table) {
  static const RE2 kName(R"(^(?:name|title)$)");
  static const RE2 kEndsInName(R"(^[a-z]+ name$)");
  const auto shown_text = [](const VColumn& column) {
    return column.kind == "text" && !column.personal;
  };
  if (const VColumn* shown = DisplayNameColumn(table)) return shown;
  if (const VColumn* named = OneColumn(table, kName, shown_text)) return named;
  const auto personal_text = [](const VColumn& column) {
    return column.kind == "text" && column.personal;
  };
  if (OneColumn(table, kName, personal_text) != nullptr) return nullptr;
  return OneColumn(table, kEndsInName, shown_text);
}

std::vector<const VColumn*> WorkOutNameColumns(const VTable& table) {
  if (const VColumn* name = NameColumn(table)) return {name};
  static const RE2 kFirst(R"(^(?:first|given|fore) ?name$)");
  static const RE2 kLast(R"(^(?:(?:last|family|sur) ?name|surname)$)");
  const auto shown_text = [](const VColumn& column) {
    return column.kind == "text" && !column.personal;
  };
  const VColumn* first = OneColumn(table, kFirst, shown_text);
  const VColumn* last = OneColumn(table, kLast, shown_text);
  if (first == nullptr || last == nullptr) return {};
  return {first, last};
}

}  // namespace

// A first name and a last name shown side by side, where the table names people so.
std::vector<const VColumn*> NameColumns(const VTable& table) {
  const std::vector<size_t>& kept = table.Terms().name_columns.Get([&] {
    std::vector<size_t> indexes;
    for (const VColumn* column : WorkOutNameColumns(table)) {
      indexes.push_back(static_cast<size_t>(KeptIndexOf(table, column)));
    }
    return indexes;
  });
  std::vector<const VColumn*> columns;
  columns.reserve(kept.size());
  for (const size_t index : kept) columns.push_back(&table.Columns()[index]);
  return columns;
}

namespace {

// Takes the one free word right after the age word, the thing asked ("victim", "film"), when it
// is a word and no stop word: the rows stand for it.
void TakeThingAsked(Road& road, size_t after) {
  static const RE2 kNext(R"(^\s+([a-z]{3,})\b)");
  const std::string_view rest = std::string_view(road.lowered).substr(after);
  re2::StringPiece word;
  if (!RE2::PartialMatch(re2::StringPiece(rest.data(), rest.size()), kNext, &word)) return;
  const size_t start = road.OffsetOf(word);
  if (IsStopWord(std::string_view(word.data(), word.size())) ||
      !road.Free(start, start + word.size())) {
    return;
  }
  road.Take(start, start + word.size());
}

// The table's one visible date column; null when none or several.
const VColumn* OnlyDateColumn(const VTable& table) {
  const std::vector<const VColumn*> dates = table.DateColumns();
  return dates.size() == 1 ? dates.front() : nullptr;
}

// True when `word` is the noun of the table's rows: a row noun found there, or a word of the
// table's name ("sale" over sales_data).
bool NamesTheRows(const VTable& table, const std::vector<Hit>& nouns, size_t at,
                  std::string_view word) {
  if (std::any_of(nouns.begin(), nouns.end(), [&](const Hit& noun) { return noun.a == at; })) {
    return true;
  }
  const std::string singular = Singular(word);
  const std::vector<std::string> name = TableNameWords(table);
  return std::any_of(name.begin(), name.end(),
                     [&](const std::string& part) { return Singular(part) == singular; });
}

// "What is the date of the most recent sale?": the latest (or earliest) value of the table's one
// date column, the rows named by their own noun. The date asked is the figure, so no ranking is
// needed.
void ReadDateOfNewest(Road& road, const VTable& table, const std::vector<Hit>& nouns) {
  static const RE2 kAsked(
      R"(^\s*what\s+(?:is|was)\s+the\s+(date\s+of\s+the\s+(most\s+recent|latest|last|newest|earliest|first|oldest))\s+([a-z]{3,})(\s+(?:in|on)\s+(?:the|this)\s+(?:list|file|table|data))?\s*[?.!]?\s*$)");
  Choices& choices = road.out.choices;
  // The rows' noun alone may have been read as the rows counted.
  const bool rows_counted = choices.measures.size() == 1 &&
                            choices.measures.front().column == "*" &&
                            choices.measures.front().agg == "count";
  if ((!choices.measures.empty() && !rows_counted) || !choices.groupings.empty() ||
      !choices.columns.empty() || choices.top || choices.row_place || choices.compare ||
      !road.out.shortcut.empty()) {
    return;
  }
  re2::StringPiece words, edge, noun, where;
  if (!RE2::PartialMatch(road.lowered, kAsked, &words, &edge, &noun, &where)) return;
  const VColumn* date = OnlyDateColumn(table);
  const size_t noun_at = road.OffsetOf(noun);
  if (date == nullptr || !NamesTheRows(table, nouns, noun_at, {noun.data(), noun.size()})) return;
  const size_t start = road.OffsetOf(words);
  constexpr size_t kDateWord = 4;  // "date", which the date column's own name may have taken
  static const RE2 kDateInName(R"(\bdate\b)");
  const bool date_free = road.Free(start, start + kDateWord);
  if (!road.Free(start + kDateWord, start + words.size()) ||
      (!date_free && !RE2::PartialMatch(Words(date->name), kDateInName))) {
    return;
  }
  road.Take(start, start + words.size());
  road.Take(noun_at, noun_at + noun.size());
  if (!where.empty()) road.Take(road.OffsetOf(where), road.OffsetOf(where) + where.size());
  const bool earliest = edge == "earliest" || edge == "first" || edge == "oldest";
  AskForEdgeDate(road, *date, earliest);
}

// "which season has the latest start date": a date named right after the age word is what the
// rows would be ranked by, not their year; a ranking's headline cannot show a date as its figure,
// so the age word is left unread.
bool DateNamedAfter(const Road& road, const AgeWord& word) {
  static const RE2 kDateAfter(R"(^\s+(?:[a-z]+\s+){0,2}(?:date|datetime|day|time)\b)");
  const std::string_view rest = std::string_view(road.lowered).substr(word.end);
  return RE2::PartialMatch(re2::StringPiece(rest.data(), rest.size()), kDateAfter);
}

}  // namespace

void ReadOldest(Road& road, const VTable* table, const std::vector<Hit>& nouns) {
  if (table != nullptr) ReadDateOfNewest(road, *table, nouns);
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  if (table == nullptr || !choices.measures.empty() || !choices.groupings.empty() ||
      !choices.columns.empty() || choices.top || out.wants_rank || out.wants_share ||
      out.wants_change || !out.shortcut.empty() || choices.row_place) {
    return;
  }
  const std::optional<AgeWord> word = FindAgeWord(road);
  if (!word) return;
  if (DateNamedAfter(road, *word)) return;
  static const RE2 kWho(R"(^\s*(?:who|whom)\b)");
  const bool person = RE2::PartialMatch(road.lowered, kWho);
  const Ageing ageing = AgeingColumn(*table, *word, person, !nouns.empty());
  std::vector<const VColumn*> names = NameColumns(*table);
  // "Who was the oldest member" over a list of players headed Player, not Name: whoever takes
  // part is the one asked.
  if (const VColumn* who = person && names.empty() ? PersonAskedByWho(road, *table) : nullptr;
      who != nullptr && who != ageing.column) {
    names = {who};
  }
  if (ageing.column == nullptr || names.empty()) return;
  road.Take(word->start, word->end);
  TakeThingAsked(road, word->end);
  // The oldest has the largest age but the earliest birth or year.
  const bool smallest = ageing.largest_is_oldest != word->old;
  RankByTime(road, *names.front(), *ageing.column, smallest);
  for (size_t extra = 1; extra < names.size(); ++extra) {
    road.out.choices.groupings.push_back(Grouping{.column = names[extra]->name, .from = "user"});
  }
  road.out.hints.push_back(StrCat("“", road.question.substr(word->start, word->end - word->start),
                                  "” is the row with the ", smallest ? "smallest " : "largest ",
                                  ageing.column->name));
}

void AskForEdgeDate(Road& road, const VColumn& date, bool earliest) {
  Choices& choices = road.out.choices;
  choices.measures = {Measure{.name = StrCat(earliest ? "Earliest " : "Latest ",
                                             date.chat.empty() ? Words(date.name) : date.chat),
                              .column = date.name,
                              .agg = earliest ? "min" : "max",
                              .from = "user"}};
  choices.output = "number";
  choices.output_from = "user";
  road.out.wants_rank = false;
  road.out.hints.push_back(
      StrCat("the ", earliest ? "earliest " : "latest ", date.name, " of the rows is asked for"));
}

}  // namespace ks::answer::internal
