// The column that tells a table's rows apart where none is headed as their name, for rows that are
// events: a list of games keeps one game a row, told apart by its date, so "which game" names the
// rows by the first column with a value of its own on every row where that column is a date.
// A text column headed "date" counts as dates with a few other cells among them ("Bye" on a week
// of no game). Left open (null) where that column is other text, which may be a name or a code;
// where the rows are numbered before it ("#", "No."), for the number tells them apart as well;
// where a person's name comes first, as names of people are shown to few; and where a total row
// stands among the rows that its labels do not surely mark (TotalRowsSurelyLeftOut).
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "answer/total_rows.h"

namespace ks::answer::internal {
namespace {

// A value of its own on every row, by the counts of different and filled cells or, for text, as
// EachOnItsOwnRow tells.
bool OwnValueOnEachRow(const VTable& table, const VColumn& column) {
  if (column.kind == "text") return EachOnItsOwnRow(table, column);
  return column.distinct == table.rows && column.filled == table.rows;
}

// True when a number column numbers the rows: every row its own number, headed as a count of
// rows ("#", which loads as "column", "No.", "number") or by the rows' own noun ("Game").
bool NumbersTheRows(const VTable& table, const VColumn& column, std::string_view noun) {
  if (column.kind != "number" || table.rows < 2 || column.distinct != table.rows) return false;
  static const RE2 kNumbering(R"(^(?:|column|no|nr|num|number|id)$)");
  const std::string words = Words(column.name);
  return column.role == "id" || RE2::FullMatch(words, kNumbering) || Singular(words) == noun;
}

}  // namespace

bool HoldsTimesOfDay(const VColumn& date) {
  if (date.kind != "date") return false;
  const std::string_view form = date.text_date;
  if (Contains(form, "%H") || Contains(form, "%I")) return true;
  if (!Lower(date.db_type).starts_with("timestamp")) return false;
  // A timestamp of midnights only is a column of days.
  return std::any_of(date.samples.begin(), date.samples.end(), [](const std::string& sample) {
    const size_t colon = sample.find(':');
    return colon != std::string::npos && colon >= 2 &&
           sample.find_first_not_of("0:.", colon - 2) != std::string::npos;
  });
}

const VColumn* RowKeyColumn(const VTable& table, std::string_view noun) {
  if (table.rows < 2 || !TotalRowsSurelyLeftOut(table)) return nullptr;
  for (const VColumn& column : table.Columns()) {
    if (column.hidden) continue;
    if (NumbersTheRows(table, column, noun)) return nullptr;
    if ((column.kind != "text" && column.kind != "date") || !OwnValueOnEachRow(table, column)) {
      continue;
    }
    return HoldsGameDates(column) && !column.personal ? &column : nullptr;
  }
  return nullptr;
}

void GroupRowsBy(Road& road, const VColumn& label) {
  // A date names its row by its day, asked as "which day" is: a coarser grain would add up the
  // rows of other days, and a trend would show them all.
  const bool date = label.kind == "date";
  road.out.choices.groupings.push_back(
      Grouping{.column = label.name, .grain = date ? "day" : "", .from = "user"});
  if (date) road.grain_asked = true;
  // A moment with its time of day ("2015/03/15 05:00:00") shares its day with the other rows of
  // that day: the day shows no one row, and would add their figures up.
  if (date && HoldsTimesOfDay(label)) road.rows_unlabelled = true;
}

}  // namespace ks::answer::internal
