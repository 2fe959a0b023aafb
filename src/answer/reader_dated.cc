// "Albums released in 2001", "cities founded before 1900": the verb before a period says which
// event the date records. A table with one date (or year number) records one event per row, so
// the verb names that date; it is taken only where nothing else in the table could be meant.
#include <absl/strings/ascii.h>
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
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// Column names that say only "when", not which event.
bool PlainWhenName(std::string_view lower_name) {
  return lower_name == "year" || lower_name == "date" || lower_name == "yr";
}

// The table's one visible date or year-number column, else its one column of seasons or of
// years written as text; null when none or several.
const VColumn* OnlyDated(const VTable& table) {
  const VColumn* found = nullptr;
  for (const VColumn& column : table.Columns()) {
    if (column.hidden || (column.kind != "date" && !YearNumber(column))) continue;
    if (found != nullptr) return nullptr;
    found = &column;
  }
  if (found != nullptr) return found;
  const VColumn* season = SeasonNumber(table);
  return season != nullptr ? season : YearsAsText(table);
}

// The first whole word of four digits within the years in `cell` ("17 Jul 2003" → 2003,
// "Published (2011)" → 2011); nullopt when none.
std::optional<int> YearIn(std::string_view cell) {
  constexpr int kFirstYear = 1800;
  constexpr int kLastYear = 2100;
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  for (size_t at = 0; at + 4 <= cell.size(); ++at) {
    if (!digit(cell[at]) || (at > 0 && digit(cell[at - 1]))) continue;
    if (!digit(cell[at + 1]) || !digit(cell[at + 2]) || !digit(cell[at + 3])) continue;
    if (at + 4 < cell.size() && digit(cell[at + 4])) continue;
    const int year = (cell[at] - '0') * 1000 + (cell[at + 1] - '0') * 100 +
                     (cell[at + 2] - '0') * 10 + (cell[at + 3] - '0');
    if (year >= kFirstYear && year <= kLastYear) return year;
  }
  return std::nullopt;
}

// True when at least four in five of the column's samples, and at least two, hold a year.
bool SamplesHoldYears(const VColumn& column) {
  constexpr size_t kFewest = 2;
  const auto held = static_cast<size_t>(
      std::count_if(column.samples.begin(), column.samples.end(),
                    [](const std::string& cell) { return YearIn(cell).has_value(); }));
  return held >= kFewest && held * 5 >= column.samples.size() * 4;
}

// True when `column` is text whose cells are years with at most a mark beside them ("1946*",
// "1977 (a)"), not dates written out: the loader could not read them as numbers.
bool MarkedYears(const VColumn& column) {
  constexpr size_t kLongestMarkedYear = 8;
  return column.kind == "text" && SamplesHoldYears(column) &&
         std::all_of(column.samples.begin(), column.samples.end(),
                     [](const std::string& cell) { return cell.size() <= kLongestMarkedYear; });
}

// True when `column` is text named as a date ("date", "Release Date") with too many values to
// sample: dates the loader could not read as dates, written out in full ("Jun 12 1998"), whose
// cells then hold their year. Dates written with two-digit years load as dates.
bool UnsampledDateText(const VColumn& column) {
  if (!column.samples.empty()) return false;
  const std::string words = Words(column.name);
  return words == "date" || words.ends_with(" date") || words.starts_with("date ");
}

// True when the reading applied its period to `dated`: a filter on it, or the period itself.
bool PeriodPlacedOn(const Road& road, const VColumn& dated) {
  const Choices& choices = road.out.choices;
  if (road.period_unplaced) return false;
  if (choices.period) return dated.kind == "date";
  return std::any_of(choices.filters.begin(), choices.filters.end(),
                     [&](const Filter& filter) { return filter.column == dated.name; });
}

// The stems a column name would share with the verb ("released" → "releas", "founded" →
// "found", "born" → "birth" or "born"); none for a word too short to say anything.
std::vector<std::string> Stems(std::string_view verb) {
  // Verbs whose past form does not end in "ed", and "died", whose stem is too short.
  static constexpr std::pair<std::string_view, std::string_view> kIrregular[] = {
      {"born", "birth|born|dob"}, {"died", "death|died"},   {"built", "built|construct"},
      {"sold", "sold|sale"},      {"began", "begin|start"}, {"begun", "begin|start"}};
  for (const auto& [form, stems] : kIrregular) {
    if (verb == form) return absl::StrSplit(ToAbsl(stems), '|');
  }
  std::string stem(verb);
  if (stem.ends_with("ed")) stem.resize(stem.size() - (stem.ends_with("ied") ? 3 : 2));
  if (stem.size() < 4) return {};
  return {stem};
}

// True when a text cell of the table holds `stem` ("Defeated", "Re-elected"): the verb may then
// be a condition on that column rather than the date's event.
bool CellsHold(const VTable& table, const std::string& stem) {
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    return column.kind == "text" &&
           std::any_of(column.samples.begin(), column.samples.end(),
                       [&](const std::string& sample) { return Contains(Lower(sample), stem); });
  });
}

// True when `verb` names `dated`: its name holds the verb's stem, or the name says only
// "when" and no other column's name holds the stem (a "Died" column would make "died in
// 1990" about that column instead). Never when a cell holds the verb.
bool VerbNamesDate(const VTable& table, const VColumn& dated, std::string_view verb) {
  const std::vector<std::string> stems = Stems(verb);
  if (stems.empty()) return false;
  for (const std::string& stem : stems) {
    if (CellsHold(table, stem)) return false;
  }
  const std::string name = Lower(dated.name);
  const auto named = [&](const std::string& column_name) {
    return std::any_of(stems.begin(), stems.end(),
                       [&](const std::string& stem) { return Contains(column_name, stem); });
  };
  if (named(name)) return true;
  if (!PlainWhenName(name)) return false;
  return std::none_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    return &column != &dated && named(Lower(column.name));
  });
}

// The word right before a said year, at most one preposition between ("founded in", "built
// before"), for each period of the question that is not a point in time.
std::vector<std::string_view> WordsBeforeYears(const Road& road) {
  static const RE2 kWordBefore(
      R"(\b([a-z]{3,})\s+(?:(?:in|on|during|after|before|since|between|from|by|until)\s+)?$)");
  std::vector<std::string_view> words;
  for (const Found& found : road.out.periods) {
    if (found.as_of || !found.period) continue;
    const std::string_view before = std::string_view(road.lowered).substr(0, found.at);
    re2::StringPiece word;
    if (RE2::PartialMatch(re2::StringPiece(before.data(), before.size()), kWordBefore, &word)) {
      words.emplace_back(word.data(), word.size());
    }
  }
  return words;
}

// True when `word` names the year-number column `column` ("founded" and Founded, "built" and
// Year built).
bool WordNamesYear(const VColumn& column, std::string_view word) {
  if (!YearNumber(column) && !NamedTextYears(column)) return false;
  const std::vector<std::string> stems = Stems(word);
  return std::any_of(stems.begin(), stems.end(),
                     [&](const std::string& stem) { return Contains(Lower(column.name), stem); });
}

}  // namespace

const VColumn* SeasonNumber(const VTable& table) {
  const VColumn* found = nullptr;
  for (const VColumn& column : table.Columns()) {
    if (column.hidden || column.kind != "number") continue;
    const std::string words = Words(column.name);
    if (words != "season" && !words.ends_with(" season")) continue;
    if (found != nullptr) return nullptr;
    found = &column;
  }
  return found;
}

const VColumn* YearsAsText(const VTable& table) {
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    if (column.hidden || column.personal || column.kind != "text" ||
        !(SamplesHoldYears(column) || UnsampledDateText(column))) {
      return false;
    }
    return true;
  });
}

bool NamesYearOfPeriod(const Road& road, const VColumn& column) {
  const std::vector<std::string_view> words = WordsBeforeYears(road);
  return std::any_of(words.begin(), words.end(),
                     [&](std::string_view word) { return WordNamesYear(column, word); });
}

const VColumn* YearNamedBeforePeriod(const Road& road, const VTable& table) {
  for (const VColumn& column : table.Columns()) {
    if (NamesYearOfPeriod(road, column)) return &column;
  }
  return nullptr;
}

const VColumn* OtherYearsNamedBeforePeriod(const Road& road, const VTable& table,
                                           const VColumn& chosen) {
  for (const std::string_view word : WordsBeforeYears(road)) {
    const std::vector<std::string> stems = Stems(word);
    for (const VColumn& column : table.Columns()) {
      if (&column == &chosen || column.hidden || column.personal) continue;
      if (!YearNumber(column) && !MarkedYears(column)) continue;
      const std::string words = StrCat(" ", Words(column.name), " ");
      const bool named = Contains(words, StrCat(" ", word, " ")) ||
                         std::any_of(stems.begin(), stems.end(), [&](const std::string& stem) {
                           return Contains(words, StrCat(" ", stem));
                         });
      if (named) return &column;
    }
  }
  return nullptr;
}

bool SaidRightBeforePeriod(const Road& road, size_t at) {
  constexpr size_t kMostWordsBetween = 2;  // "release date" ends in the word before the year
  const std::vector<std::string_view> words = WordsBeforeYears(road);
  return std::any_of(words.begin(), words.end(), [&](std::string_view word) {
    const size_t start = road.OffsetOf(word);
    if (start < at) return false;
    const std::string_view between = std::string_view(road.lowered).substr(at, start - at);
    return std::all_of(between.begin(), between.end(),
                       [](char c) { return c == ' ' || absl::ascii_isalpha(c); }) &&
           static_cast<size_t>(std::count(between.begin(), between.end(), ' ')) <=
               kMostWordsBetween;
  });
}

void TakeWordsNamingYear(Road& road, const VColumn& column) {
  for (const std::string_view word : WordsBeforeYears(road)) {
    const size_t start = road.OffsetOf(word);
    if (WordNamesYear(column, word) && road.Free(start, start + word.size())) {
      road.Take(start, start + word.size());
    }
  }
}

void ReadEventVerbs(Road& road, const VTable* table) {
  if (table == nullptr) return;
  const VColumn* dated = OnlyDated(*table);
  if (dated == nullptr || !PeriodPlacedOn(road, *dated)) return;
  // A past tense verb, then at most one preposition, right before the period.
  static const RE2 kVerbBefore(
      R"(\b([a-z]{3,}ed|born|built|sold|began|begun)\s+(?:(?:in|on|during|after|before|since|between|from|by|until)\s+)?$)");
  for (const Found& found : road.out.periods) {
    if (found.as_of || !found.period) continue;
    const std::string_view before = std::string_view(road.lowered).substr(0, found.at);
    re2::StringPiece verb;
    if (!RE2::PartialMatch(re2::StringPiece(before.data(), before.size()), kVerbBefore, &verb)) {
      continue;
    }
    const size_t start = road.OffsetOf(verb);
    const std::string_view word(verb.data(), verb.size());
    if (!road.Free(start, start + word.size()) || !VerbNamesDate(*table, *dated, word)) continue;
    road.Take(start, start + word.size());
    road.date_verbs.emplace_back(start, start + word.size());
    road.out.hints.push_back(StrCat("“", road.question.substr(start, word.size()),
                                    "” is read as the date of ", dated->name));
  }
}

}  // namespace ks::answer::internal
