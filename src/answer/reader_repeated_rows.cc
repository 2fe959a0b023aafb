// Whether the rows of a table plainly stand for something else than the things a plural counts:
// a table of income shares has each state on ten rows, one per income group, so "how many
// states" is not its row count.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "answer/reader_road.h"

namespace ks::answer::internal {
namespace {

// A name column repeats per thing when its names stand on at least this many rows each on
// average; a few people of the same name in a list of people do not.
constexpr int64_t kRowsPerRepeatedName = 2;
// In a smaller table two short lists of values multiply to its rows by chance often enough (four
// opponents, three results, twelve games) that the product says nothing of its layout.
constexpr int64_t kFewestCrossedRows = 40;
// The most columns of a table whose numbered columns are read as labels of its rows.
constexpr size_t kMostColumnsOfNumberedPanel = 12;

// The different values of a text column where the vocabulary knows them: its distinct count, or
// its samples where they hold every value; -1 when unknown. With `numbered_labels`, of a column
// of whole numbers in turn too.
int64_t DistinctValues(const VColumn& column, bool numbered_labels) {
  if (numbered_labels && !column.hidden && NumbersInTurn(column)) return column.distinct;
  if (column.hidden || column.kind != "text") return -1;
  if (column.distinct > 0) return column.distinct;
  if (column.looked_up || column.samples.empty()) return -1;
  return static_cast<int64_t>(column.samples.size());
}

// True when two text columns cross: each value of one stands once beside each value of the
// other ("group" repeated for every state), so neither says what one row is. A column with a
// value of its own on every row (a title) says the rows are things, and the product is chance.
bool CrossedColumns(const VTable& table) {
  const auto& columns = table.Columns();
  if (table.rows < kFewestCrossedRows) return false;
  // Things numbered in turn (subject 1 to 59 in each of periods 1 to 4) label the rows of a narrow
  // table of measurements; in a wide one (a survey's coded answers, 1 to 5) many columns are
  // numbered so, and some product of two matches the rows by chance.
  const bool numbered_labels = columns.size() <= kMostColumnsOfNumberedPanel;
  const auto distinct = [&](const VColumn& column) {
    return DistinctValues(column, numbered_labels);
  };
  if (std::any_of(columns.begin(), columns.end(),
                  [&](const VColumn& column) { return distinct(column) == table.rows; })) {
    return false;
  }
  for (size_t first = 0; first < columns.size(); ++first) {
    const int64_t across = distinct(columns[first]);
    if (across < 2) continue;
    for (size_t second = first + 1; second < columns.size(); ++second) {
      const int64_t down = distinct(columns[second]);
      if (down >= 2 && across * down == table.rows) {
        return true;
      }
    }
  }
  return false;
}

// True when the column that names the rows ("name") holds far fewer names than there are rows
// with a name: rows left blank ("-" for places nobody took) repeat nothing.
bool RepeatedNames(const VTable& table) {
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    const int64_t names = DistinctValues(column, false);
    const int64_t named_rows = column.filled >= 0 ? column.filled : table.rows;
    return names > 1 && Words(column.name) == "name" && names * kRowsPerRepeatedName <= named_rows;
  });
}

// True when the table's own bare "id" repeats: one row is not one thing of its own.
bool RepeatedOwnId(const VTable& table) {
  return std::any_of(table.repeats.begin(), table.repeats.end(), [&](const std::string& column) {
    const VColumn* found = table.Column(column);
    return found != nullptr && !found->hidden && Words(found->name) == "id";
  });
}

}  // namespace

bool RowsRepeatPerThing(const VTable& table) {
  return table.rows > 0 && (CrossedColumns(table) || RepeatedNames(table) || RepeatedOwnId(table));
}

}  // namespace ks::answer::internal
