// "How many times" said of a plain count of rows: "how many times did Ann take first place at
// York" counts the rows the conditions keep, and "times" says no more than that. The count and
// its conditions are often read late (from a verb of placing), after the reading that takes
// "times" as the rows has passed, so the word is taken here again at the end. Only a count of
// every kept row, with no breakdown, is read so: a ratio ("how many times more"), a column that
// itself counts times ("Times Escalated"), or a kept value that a cell also holds among other
// words ("1st" beside "1st (dead heat)"), which an exact match would leave out, leaves it unread.
#include <absl/strings/ascii.h>
#include <re2/re2.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True when a grouping is on a column a condition keeps to one named value: it splits nothing,
// and is dropped once the reading is settled.
bool HeldToOneValue(const Choices& choices, const Grouping& grouping) {
  return std::any_of(choices.filters.begin(), choices.filters.end(), [&](const Filter& filter) {
    return filter.op == "=" && filter.values.size() == 1 && filter.column == grouping.column;
  });
}

// True when the reading counts every kept row as one number: a ranking of groups that the
// conditions hold to one value each is such a count still.
bool PlainRowCount(const Choices& choices) {
  if (choices.measures.size() != 1 || choices.measures.front().agg != "count" ||
      choices.measures.front().column != "*" || choices.having) {
    return false;
  }
  if (choices.output != "number" && (choices.output != "ranking" || choices.groupings.empty())) {
    return false;
  }
  return std::all_of(choices.groupings.begin(), choices.groupings.end(),
                     [&](const Grouping& grouping) { return HeldToOneValue(choices, grouping); });
}

// True when a number column's name says it counts times ("Times Escalated", "times_won"): the
// times asked may be its figure rather than the rows.
bool CountsTimesInAColumn(const VTable& table) {
  static const RE2 kTimesWord(R"(\btimes\b)");
  return std::any_of(table.Columns().begin(), table.Columns().end(), [](const VColumn& column) {
    return !column.hidden && column.kind == "number" &&
           RE2::PartialMatch(Lower(column.words), kTimesWord);
  });
}

// True when `cell` holds `value` among other words ("1st (dead heat)" of 1st).
bool HoldsAmongOtherWords(const std::string& cell, const std::string& value) {
  const std::string lower_cell = Lower(cell);
  const std::string lower_value = Lower(value);
  if (lower_cell == lower_value || lower_value.empty()) return false;
  for (size_t at = lower_cell.find(lower_value); at != std::string::npos;
       at = lower_cell.find(lower_value, at + 1)) {
    const size_t end = at + lower_value.size();
    const bool starts =
        at == 0 || !absl::ascii_isalnum(static_cast<unsigned char>(lower_cell[at - 1]));
    const bool ends = end == lower_cell.size() ||
                      !absl::ascii_isalnum(static_cast<unsigned char>(lower_cell[end]));
    if (starts && ends) return true;
  }
  return false;
}

// True when each text value the conditions keep is the whole of the cells that hold it: every
// cell of its column is known, and none holds the value beside other words. "How many times did
// Ann finish 1st" over a cell "1st (dead heat)" may count that row too, which an exact match
// would leave out, so the reading stays unsure there.
bool KeptValuesStandAlone(const Choices& choices, const VTable& table) {
  for (const Filter& filter : choices.filters) {
    if (filter.op != "=" && filter.op != "in") continue;
    const VColumn* column = table.Column(filter.column);
    if (column == nullptr) return false;
    if (column->kind != "text") continue;
    const bool wholly_sampled =
        column->distinct > 0 && static_cast<int64_t>(column->samples.size()) >= column->distinct;
    if (!wholly_sampled) return false;
    for (const nlohmann::json& value : filter.values) {
      if (!value.is_string()) continue;
      const std::string text = value.get<std::string>();
      if (std::any_of(column->samples.begin(), column->samples.end(),
                      [&](const std::string& cell) { return HoldsAmongOtherWords(cell, text); })) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace

void TakeTimesOfRowCount(Road& road, const VTable* table) {
  // "how many times", "the number of times": the times are the rows kept.
  static const RE2 kTimes(R"(\b(?:how\s+many|number\s+of|amount\s+of|count\s+of)\s+(times)\b)");
  static const RE2 kRatio(
      R"(\btimes\s+(?:more|less|fewer|larger|bigger|greater|higher|lower|smaller|as|the)\b)");
  re2::StringPiece times;
  // The words are looked for first: most questions say no "times", and the cells need no scan.
  if (table == nullptr || !RE2::PartialMatch(road.lowered, kTimes, &times) ||
      RE2::PartialMatch(road.lowered, kRatio) || !PlainRowCount(road.out.choices) ||
      CountsTimesInAColumn(*table) || !KeptValuesStandAlone(road.out.choices, *table)) {
    return;
  }
  road.TakeIfFree(times);
}

}  // namespace ks::answer::internal
