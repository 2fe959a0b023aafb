// "5-star weapons", "4-door cars", "3-bedroom flats": a number joined to a word by a hyphen is a
// value of the one number column that word names ("stars", "star_rating", "doors"). Where no
// column's name holds the word, a grade said in stars or levels is still the table's one small
// scale of whole numbers (rarity, grade, class, level, tier) when there is exactly one. Said with
// a space ("6 cylinder cars", "4 star hotels"), the word must be singular and come before the
// thing described, and the column must hold only a few values: "5 price bands" counts bands.
#include <absl/strings/ascii.h>
#include <absl/strings/numbers.h>
#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// A scale's values are few; a column with more than this many is a figure, not a grade.
constexpr int64_t kMostGrades = 10;

bool VisibleNumber(const VColumn& column) {
  return column.kind == "number" && !column.hidden && column.role != "id";
}

// True when one of the words of `column`'s name is `word` or its plural.
bool NameHoldsWord(const VColumn& column, std::string_view word) {
  const std::string words = Words(column.name);
  for (absl::string_view part : absl::StrSplit(words, ' ')) {
    const std::string_view name_word(part.data(), part.size());
    if (name_word == word || name_word == StrCat(word, "s") || StrCat(name_word, "s") == word) {
      return true;
    }
  }
  return false;
}

// The one visible number column whose name holds `word`; null when none or several.
const VColumn* NumberColumnNamed(const VTable& table, std::string_view word) {
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    if (!VisibleNumber(column) || !NameHoldsWord(column, word)) return false;
    return true;
  });
}

// The one visible number column named as a grade with a few known values; null when none or
// several. Ratings are left out: they are often kept with halves (4.5), which a whole grade
// would miss.
const VColumn* OnlyGradeColumn(const VTable& table) {
  static const RE2 kGrade(R"((?:rarity|grade|class|level|tier))");
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    if (!VisibleNumber(column) || !RE2::FullMatch(Words(column.name), kGrade) ||
        column.distinct < 1 || column.distinct > kMostGrades) {
      return false;
    }
    return true;
  });
}

// The words a grade is counted in when no column is named by them.
bool GradeWord(std::string_view word) {
  return word == "star" || word == "stars" || word == "level" || word == "tier" ||
         word == "grade" || word == "class";
}

// Reads the number said at [start, end) before `word` as a value of the column the word names;
// false when it names none surely. `spaced` when a space, not a hyphen, joins them.
bool ReadNumberBeforeWord(Road& road, const VTable& table, std::vector<Hit>& measures,
                          std::vector<Hit>& columns, size_t start, size_t end, int value,
                          std::string_view word, bool spaced) {
  if (!road.Free(start, end)) return false;
  const VColumn* column = NumberColumnNamed(table, word);
  if (column == nullptr) {
    // A column named by the word but not as a number is no grade; several named, unclear.
    for (const VColumn& other : table.Columns()) {
      if (NameHoldsWord(other, word)) return false;
    }
    if (!GradeWord(word) || value < 1 || value > kMostGrades) return false;
    column = OnlyGradeColumn(table);
    if (column == nullptr) return false;
  }
  if (spaced && (column->distinct < 1 || column->distinct > kMostGrades)) return false;
  for (const Filter& filter : road.out.choices.filters) {
    if (filter.column == column->name) return false;
  }
  // "more than 3 star hotels", "at least 4-door cars": a comparison before the number bounds
  // the column rather than naming one value of it.
  static const RE2 kComparisonBefore(
      R"((?:^|\s)((?:no\s+more|not\s+more|more|greater|higher|fewer|less|lower)\s+than|over|above|)"
      R"(under|below|at\s+least|at\s+most|exactly|only)\s+$)");
  std::string op = "=";
  size_t said_from = start;
  if (re2::StringPiece comparison; RE2::PartialMatch(re2::StringPiece(road.lowered.data(), start),
                                                     kComparisonBefore, &comparison)) {
    const size_t at = road.OffsetOf(comparison);
    if (!road.Free(at, at + comparison.size())) return false;
    op = OperatorOf(std::string_view(comparison.data(), comparison.size()));
    said_from = at;
    road.Take(at, at + comparison.size());
  }
  road.Take(start, end);
  // "5-star rarity": the column named right after its value is what the value is of, neither
  // added up nor grouped by.
  const auto names_column_after = [&](const Hit& hit) {
    return hit.term->col != nullptr && hit.term->col->name == column->name && hit.a > end &&
           road.Free(end, hit.a - 1) && hit.a - end <= 1;
  };
  std::erase_if(measures, names_column_after);
  std::erase_if(columns, names_column_after);
  road.out.choices.filters.push_back(
      Filter{.column = column->name, .op = op, .values = {JsonNumber(value)}, .from = "user"});
  road.out.hints.push_back(StrCat("“", road.question.substr(said_from, end - said_from),
                                  op == "=" ? "” is a value of " : "” is a bound on ",
                                  column->name));
  return true;
}

}  // namespace

void ReadHyphenCounts(Road& road, const VTable* table, std::vector<Hit>& measures,
                      std::vector<Hit>& columns) {
  static const RE2 kJoined(R"((?:^|[^\w.\-])((\d{1,3})-([a-z]+))\b)");
  // A singular word (no final "s") followed by the word for what it describes.
  static const RE2 kSpaced(R"((?:^|[^\w.\-$])((\d{1,2})\s+([a-z]*[a-rt-z]))\s+)");
  if (table == nullptr) return;
  for (const RE2* pattern : {&kJoined, &kSpaced}) {
    re2::StringPiece rest(road.lowered), said, number, word;
    while (RE2::FindAndConsume(&rest, *pattern, &said, &number, &word)) {
      int value = 0;
      if (!absl::SimpleAtoi(absl::string_view(number.data(), number.size()), &value)) continue;
      const size_t start = road.OffsetOf(said);
      const size_t next = road.OffsetOf(rest);
      if (pattern == &kSpaced &&
          (next >= road.lowered.size() || !absl::ascii_isalpha(road.lowered[next]))) {
        continue;
      }
      if (ReadNumberBeforeWord(road, *table, measures, columns, start, start + said.size(), value,
                               std::string_view(word.data(), word.size()), pattern == &kSpaced)) {
        return;
      }
    }
  }
}

}  // namespace ks::answer::internal
