// "What was the club of the last pick on this chart", "from what college did the last player in
// the table come": the list itself is said, so the row is the one at that place in the file, and
// the column named between the edge word and the list words, one value a row, only says which
// row it is. The one other column the question names is the cell shown. A column of times at the
// place
// ("the first year on the table") may mean the earliest as well as the top row, and a count
// after the edge word ("the first three games") asks for more than one row: both are left alone.
#include <re2/re2.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/reader_road.h"

namespace ks::answer::internal {
namespace {

// The lowered words a column is said by: its chat name and its own name as words.
std::vector<std::string> SaidNames(const VColumn& column) {
  std::vector<std::string> names;
  for (const std::string& name : {column.chat, column.words}) {
    std::string said = LowerKeepOffsets(name);
    if (!said.empty() && std::find(names.begin(), names.end(), said) == names.end()) {
      names.push_back(std::move(said));
    }
  }
  return names;
}

// The one visible column whose name is `words` (or their singular); null when none or several.
const VColumn* ColumnCalled(const VTable& table, const std::string& words) {
  const std::string singular = Singular(words);
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    if (column.hidden || column.personal) return false;
    const std::vector<std::string> names = SaidNames(column);
    return std::find(names.begin(), names.end(), words) != names.end() ||
           std::find(names.begin(), names.end(), singular) != names.end();
  });
}

// Where the reading took `column` as a grouping or a figure; nullopt when it did neither.
std::optional<size_t> ReadAt(const Road& road, const VColumn& column) {
  if (const auto grouped = road.out.group_at.find(column.name);
      grouped != road.out.group_at.end()) {
    return grouped->second;
  }
  for (const Road::Figure& figure : road.figures) {
    if (EqualFold(figure.column, column.name)) return figure.start;
  }
  for (const auto& [name, at] : road.measure_at) {
    if (EqualFold(name, column.name)) return at;
  }
  return std::nullopt;
}

// True when a column holds years: numbers of years, or text most of whose cells open with one
// ("1814 (special)").
bool HoldsYears(const VColumn& column) {
  static const RE2 kYearFirst(R"(^\s*[12]\d{3}\b)");
  if (YearNumber(column)) return true;
  if (column.kind != "text" || column.samples.empty()) return false;
  const auto opens_with_year = [](const std::string& sample) {
    return RE2::PartialMatch(sample, kYearFirst);
  };
  return 2 * std::count_if(column.samples.begin(), column.samples.end(), opens_with_year) >
         static_cast<std::ptrdiff_t>(column.samples.size());
}

// True when a column holds times, whose first on a list may be the earliest as well as the top.
bool HoldsTimes(const VTable& table, const VColumn& column) {
  return column.kind == "date" || HoldsYears(column) || &column == TimeColumn(table);
}

// True when each value of `column` stands on one row: the row is then the value's own. Where a
// value stands on several ("the category of the last supplier"), the cell asked is of the thing
// the value names, which those rows may not agree on.
bool ValueOfOneRow(const VTable& table, const VColumn& column) {
  if (column.kind == "number") return column.filled > 0 && column.distinct == column.filled;
  return EachOnItsOwnRow(table, column);
}

// The columns the reading groups by or works a figure out of, each once.
std::vector<const VColumn*> ColumnsRead(const Road& road, const VTable& table) {
  std::vector<const VColumn*> read;
  const auto add = [&](const std::string& name) {
    const VColumn* column = table.Column(name);
    if (column != nullptr && std::find(read.begin(), read.end(), column) == read.end()) {
      read.push_back(column);
    }
  };
  for (const Grouping& grouping : road.out.choices.groupings) {
    if (grouping.grain.empty()) add(grouping.column);
  }
  for (const Measure& measure : road.out.choices.measures) {
    if (measure.column != "*") add(measure.column);
  }
  return read;
}

}  // namespace

const VColumn* ColumnAskedOfListedRow(Road& road, const VTable& table, size_t start, size_t end) {
  static const RE2 kPlaced(
      R"(^(?:first|last|top|bottom)\s+([a-z][a-z ]*?)\s+)"
      R"((?:(?:on|in)\s+(?:the|this)\s+(?:table|list|chart|page)|listed|shown|mentioned)\b)");
  static const RE2 kCount(R"(^(?:\d+|two|three|four|five|six|seven|eight|nine|ten)$)");
  const Choices& choices = road.out.choices;
  std::string placed_words;
  if (choices.output == "share" || choices.compare || choices.having || !choices.columns.empty() ||
      !RE2::PartialMatch(std::string_view(road.lowered).substr(start, end - start), kPlaced,
                         &placed_words)) {
    return nullptr;
  }
  const std::string_view first_word =
      std::string_view(placed_words).substr(0, placed_words.find(' '));
  if (RE2::FullMatch(first_word, kCount)) return nullptr;
  for (const Measure& measure : choices.measures) {
    if (measure.agg == "count" || measure.agg == "count_distinct") return nullptr;
  }
  const VColumn* placed = ColumnCalled(table, placed_words);
  if (placed == nullptr || HoldsTimes(table, *placed) || !ValueOfOneRow(table, *placed)) {
    return nullptr;
  }
  const std::optional<size_t> placed_at = ReadAt(road, *placed);
  if (!placed_at || *placed_at < start || *placed_at >= end) return nullptr;
  // The one other column read, said before the place: the cell asked of that row.
  const VColumn* asked = nullptr;
  for (const VColumn* column : ColumnsRead(road, table)) {
    if (column == placed) continue;
    if (asked != nullptr) return nullptr;
    asked = column;
  }
  if (asked == nullptr || asked->personal || asked->hidden) return nullptr;
  const std::optional<size_t> asked_at = ReadAt(road, *asked);
  if (!asked_at || *asked_at >= start) return nullptr;
  // The row that holds the first of the column placed: a blank cell holds none.
  if (placed->filled < 0 || placed->filled < table.rows) {
    road.out.choices.filters.push_back(
        Filter{.column = placed->name, .op = "not_null", .from = "user"});
  }
  return asked;
}

void TakeWordsNamingShown(Road& road, const VTable& table) {
  static const RE2 kColumnWord(R"(^\s+(columns?)\b)");
  static const RE2 kWhatYear(R"(\s*(?:what|which)\s+year)");
  const Choices& choices = road.out.choices;
  if (!choices.row_place || choices.columns.size() != 1) return;
  const VColumn* shown = table.Column(choices.columns.front());
  if (shown == nullptr) return;
  // "what year is listed first" over a column of years asks for its cell, not for years the
  // table has no date to follow.
  if (road.period_unplaced && HoldsYears(*shown) && road.grain_end <= road.lowered.size() &&
      RE2::FullMatch(std::string_view(road.lowered).substr(0, road.grain_end), kWhatYear)) {
    road.period_unplaced = false;
    std::erase_if(road.out.hints, [](const std::string& hint) {
      return hint.find("” is a time grain, but ") != std::string::npos;
    });
  }
  for (const std::string& said : SaidNames(*shown)) {
    for (size_t at = road.lowered.find(said); at != std::string::npos;
         at = road.lowered.find(said, at + 1)) {
      const size_t end = at + said.size();
      if ((at > 0 && std::isalnum(static_cast<unsigned char>(road.lowered[at - 1])) != 0) ||
          road.Free(at, end)) {
        continue;
      }
      re2::StringPiece word;
      if (RE2::PartialMatch(std::string_view(road.lowered).substr(end), kColumnWord, &word)) {
        road.TakeIfFree(word);
      }
    }
  }
}

}  // namespace ks::answer::internal
