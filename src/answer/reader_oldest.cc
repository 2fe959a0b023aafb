// "Who was the oldest victim", "the youngest player", "the oldest car", "the newest film": the
// row whose age, birth or year is the extreme one, shown by the column that names the rows.
#include <re2/re2.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/check.h"
#include "answer/reader_road.h"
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
  const VColumn* found = nullptr;
  for (const VColumn& column : table.Columns()) {
    if (column.hidden || !fits(column) || !RE2::PartialMatch(Words(column.name), names)) continue;
    if (found != nullptr) return nullptr;
    found = &column;
  }
  return found;
}

bool IsNumber(const VColumn& column) { return column.kind == "number" && column.role != "id"; }
// A year number; a date is left out while a ranking's headline cannot show a date as its figure.
bool IsTime(const VColumn& column) { return YearNumber(column); }

// The column that says how old a row is, and whether its largest value is the oldest: an age
// (the largest is the oldest), else a year of birth (the earliest is), else for things a year of
// making ("Year built", "Founded") or, where the rows were named by the table's own noun, its
// one year column.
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

// The one column that names the rows: a text column called name or title, else one whose name
// ends in "name"; null when none or several, or when it is not to be shown. Beside a personal
// name, one ending in "name" names something else of the row ("currency_name").
const VColumn* NameColumn(const VTable& table) {
  static const RE2 kName(R"(^(?:name|title)$)");
  static const RE2 kEndsInName(R"(^[a-z]+ name$)");
  const auto shown_text = [](const VColumn& column) {
    return column.kind == "text" && !column.personal;
  };
  if (const VColumn* named = OneColumn(table, kName, shown_text)) return named;
  const auto personal_text = [](const VColumn& column) {
    return column.kind == "text" && column.personal;
  };
  if (OneColumn(table, kName, personal_text) != nullptr) return nullptr;
  return OneColumn(table, kEndsInName, shown_text);
}

}  // namespace

// A first name and a last name shown side by side, where the table names people so.
std::vector<const VColumn*> NameColumns(const VTable& table) {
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

}  // namespace

void ReadOldest(Road& road, const VTable* table, const std::vector<Hit>& nouns) {
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  if (table == nullptr || !choices.measures.empty() || !choices.groupings.empty() ||
      !choices.columns.empty() || choices.top || out.wants_rank || out.wants_share ||
      out.wants_change || !out.shortcut.empty() || choices.row_place) {
    return;
  }
  const std::optional<AgeWord> word = FindAgeWord(road);
  if (!word) return;
  static const RE2 kWho(R"(^\s*(?:who|whom)\b)");
  const bool person = RE2::PartialMatch(road.lowered, kWho);
  const Ageing ageing = AgeingColumn(*table, *word, person, !nouns.empty());
  const std::vector<const VColumn*> names = NameColumns(*table);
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

}  // namespace ks::answer::internal
