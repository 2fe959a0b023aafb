// "5-star weapons", "4-door cars", "3-bedroom flats": a number joined to a word by a hyphen is a
// value of the one number column that word names ("stars", "star_rating", "doors"). Where no
// column's name holds the word, a grade said in stars or levels is still the table's one small
// scale of whole numbers (rarity, grade, class, level, tier) when there is exactly one.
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
  const VColumn* found = nullptr;
  for (const VColumn& column : table.Columns()) {
    if (!VisibleNumber(column) || !NameHoldsWord(column, word)) continue;
    if (found != nullptr) return nullptr;
    found = &column;
  }
  return found;
}

// The one visible number column named as a grade with a few known values; null when none or
// several. Ratings are left out: they are often kept with halves (4.5), which a whole grade
// would miss.
const VColumn* OnlyGradeColumn(const VTable& table) {
  static const RE2 kGrade(R"((?:rarity|grade|class|level|tier))");
  const VColumn* found = nullptr;
  for (const VColumn& column : table.Columns()) {
    if (!VisibleNumber(column) || !RE2::FullMatch(Words(column.name), kGrade) ||
        column.distinct < 1 || column.distinct > kMostGrades) {
      continue;
    }
    if (found != nullptr) return nullptr;
    found = &column;
  }
  return found;
}

// The words a grade is counted in when no column is named by them.
bool GradeWord(std::string_view word) {
  return word == "star" || word == "stars" || word == "level" || word == "tier" ||
         word == "grade" || word == "class";
}

}  // namespace

void ReadHyphenCounts(Road& road, const VTable* table, std::vector<Hit>& measures,
                      std::vector<Hit>& columns) {
  static const RE2 kJoined(R"((?:^|[^\w.\-])((\d{1,3})-([a-z]+))\b)");
  if (table == nullptr) return;
  re2::StringPiece said, number, word_piece;
  if (!RE2::PartialMatch(road.lowered, kJoined, &said, &number, &word_piece)) return;
  const size_t start = road.OffsetOf(said);
  const size_t end = start + said.size();
  const std::string_view word(word_piece.data(), word_piece.size());
  int value = 0;
  if (!road.Free(start, end) ||
      !absl::SimpleAtoi(absl::string_view(number.data(), number.size()), &value)) {
    return;
  }
  const VColumn* column = NumberColumnNamed(*table, word);
  if (column == nullptr) {
    // A column named by the word but not as a number is no grade; several named, unclear.
    for (const VColumn& other : table->Columns()) {
      if (NameHoldsWord(other, word)) return;
    }
    if (!GradeWord(word) || value < 1 || value > kMostGrades) return;
    column = OnlyGradeColumn(*table);
    if (column == nullptr) return;
  }
  for (const Filter& filter : road.out.choices.filters) {
    if (filter.column == column->name) return;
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
      Filter{.column = column->name, .op = "=", .values = {JsonNumber(value)}, .from = "user"});
  road.out.hints.push_back(
      StrCat("“", road.question.substr(start, end - start), "” is a value of ", column->name));
}

}  // namespace ks::answer::internal
