// Columns that say a counted plural is not the rows: a table of species by county holds each
// species on thousands of rows beside its gap_species_code, so "how many species" counts the
// codes; a log of days labelled by weekday repeats "M" week after week, so "how many days"
// counts the days, not the weekday letters.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "answer/calendar.h"
#include "answer/reader_road.h"

namespace ks::answer::internal {
namespace {

// A thing's value stands on at least this many rows each on average before its column, not the
// rows, says what the things are; a few rows sharing a value in a list of things do not.
constexpr int64_t kRowsPerRepeatedThing = 2;

// Words after the thing's own word that still name the thing itself ("species code").
bool NamesTheThing(std::string_view word) {
  static constexpr std::array<std::string_view, 5> kEndings = {"code", "id", "name", "number",
                                                               "no"};
  return std::find(kEndings.begin(), kEndings.end(), word) != kEndings.end();
}

// True when `words` (a column's name as words) ends with the thing's word followed by one word
// that names it ("gap species code" for "species"). A column named by the bare word ("disaster")
// may hold kinds of the things, which other readings weigh.
bool ColumnNamedForThing(std::string_view words, std::string_view plural,
                         std::string_view singular) {
  const std::vector<std::string> parts = LowerWordsOf(words);
  if (parts.size() < 2 || !NamesTheThing(parts.back())) return false;
  const std::string& thing = parts[parts.size() - 2];
  return thing == plural || thing == singular;
}

// One-letter weekday marks a weather log or a timetable keeps ("M T W R F S U").
bool WeekdayLetter(std::string_view value) {
  return value.size() == 1 &&
         std::string_view("MTWRFSUmtwrfsu").find(value[0]) != std::string_view::npos;
}

}  // namespace

const VColumn* ColumnOfRepeatedThing(const VTable& table, std::string_view plural) {
  const std::string singular = Singular(plural);
  if (table.rows <= 0 || RowWord(plural)) return nullptr;
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    if (column.hidden || column.personal || column.kind != "text" || column.distinct < 2) {
      return false;
    }
    const int64_t rows = column.filled >= 0 ? column.filled : table.rows;
    return column.distinct * kRowsPerRepeatedThing <= rows &&
           ColumnNamedForThing(column.words, plural, singular);
  });
}

bool RepeatsWeekdays(const VTable& table, const VColumn& column) {
  if (column.kind != "text" || column.samples.empty() || table.rows <= 0) return false;
  const bool weekdays =
      std::all_of(column.samples.begin(), column.samples.end(), [](const std::string& value) {
        return WeekdayLetter(value) || WeekdayNumber(value).has_value();
      });
  const int64_t distinct =
      column.distinct > 0 ? column.distinct : static_cast<int64_t>(column.samples.size());
  if (!weekdays || distinct >= table.rows) return false;
  // Beside another label that repeats (weekday by store) the weekday is a kind the rows are sorted
  // into, and neither the rows nor the weekdays are plainly the days.
  return std::none_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& other) {
    return &other != &column && !other.hidden && other.kind == "text" &&
           (other.distinct < 0 || other.distinct < table.rows);
  });
}

}  // namespace ks::answer::internal
