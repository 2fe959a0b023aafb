// "Who was the last driver to actually finish the race": over a table of results whose time
// column holds a time or a gap ("1:57:43.485", "+2 Laps") for each row that finished and a reason
// ("Accident", "Gearbox") or nothing for each that did not, the rows that finished are those
// holding a time, and the last of them as the file lists the results is asked. A row placed
// though it stopped ("17, Accident") did not finish the race. Read only where every cell of the
// time column was sampled, so that each reason left out is known, and only where the file's
// order stands and no date column could order the rows some other way.
#include <re2/re2.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "answer/reader_road.h"
#include "answer/reader_standings.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True for a cell that says the row finished: a time ("1:57:43.485", "4:50:10") or a gap behind
// the winner ("+1 Lap", "+12.5").
bool FinishedCell(std::string_view cell) {
  static const RE2 kFinished(R"((?i)^\s*\+?\s*\d+(?:[:.,']\d+)*\s*(?:s|secs?|laps?)?\s*$)");
  return RE2::FullMatch(re2::StringPiece(cell.data(), cell.size()), kFinished);
}

// The one time column that tells the rows that finished from those that did not, with the
// cells of those that did not; null when no column, or more than one, does.
struct FinishTimes {
  const VColumn* column = nullptr;
  std::vector<std::string> not_finished;
};

// True when a text column marks some rows as not finishing ("DNF", "Ret"), as a table of
// results that records who finished does.
bool MarksNotFinishing(const VTable& table) {
  static const RE2 kMark(R"((?i)^\s*(?:dnf|ret|retired|did\s+not\s+finish)\s*$)");
  return std::any_of(table.Columns().begin(), table.Columns().end(), [](const VColumn& column) {
    return !column.hidden && column.kind == "text" &&
           std::any_of(column.samples.begin(), column.samples.end(),
                       [](const std::string& cell) { return RE2::FullMatch(cell, kMark); });
  });
}

FinishTimes FinishTimesOf(const VTable& table) {
  static const RE2 kTimeName(R"(\btimes?\b)");
  FinishTimes found;
  for (const VColumn& column : table.Columns()) {
    if (column.hidden || column.personal || !RE2::PartialMatch(Words(column.name), kTimeName)) {
      continue;
    }
    const bool blanks = column.filled >= 0 && column.filled < table.rows;
    std::vector<std::string> not_finished;
    if (column.kind == "number") {
      // Times read as figures leave only blanks for the rows that did not finish; a blank may
      // also be a time not recorded, unless another column marks those rows.
      if (!blanks || column.filled < 2 || !MarksNotFinishing(table)) continue;
    } else if (column.kind == "text") {
      const bool whole =
          column.distinct >= 0 && static_cast<int64_t>(column.samples.size()) == column.distinct;
      bool any_finished = false;
      for (const std::string& cell : column.samples) {
        if (FinishedCell(cell)) {
          any_finished = true;
        } else {
          not_finished.push_back(cell);
        }
      }
      // A cell with a figure that is no time ("1:35.4 (Q)") leaves unsure which rows finished.
      const bool figure_left =
          std::any_of(not_finished.begin(), not_finished.end(), [](const std::string& cell) {
            return std::any_of(cell.begin(), cell.end(),
                               [](char c) { return c >= '0' && c <= '9'; });
          });
      if (!whole || !any_finished || figure_left || (not_finished.empty() && !blanks)) continue;
    } else {
      continue;
    }
    if (found.column != nullptr) return {};
    found = {&column, std::move(not_finished)};
  }
  return found;
}

// True when the reading so far is the file's last row of `shown`, read from the edge word and
// the rows' noun ("the last driver") by a reader of the file's order.
bool LastRowOfShownRead(const Road& road, const VColumn& shown) {
  const Choices& choices = road.out.choices;
  return choices.row_place && choices.row_place->place == "last" && choices.output == "list" &&
         choices.columns.size() == 1 && choices.columns.front() == shown.name &&
         choices.filters.empty() && choices.measures.empty() && choices.groupings.empty() &&
         !choices.top;
}

// True when nothing but the opening was read.
bool NothingRead(const Road& road) {
  const Choices& choices = road.out.choices;
  return choices.filters.empty() && choices.measures.empty() && choices.groupings.empty() &&
         choices.columns.empty() && !choices.row_place && !choices.top && !choices.period &&
         road.out.shortcut.empty();
}

}  // namespace

bool ReadLastToFinish(Road& road, const VTable& table, bool keeps_file_order) {
  static const RE2 kLastToFinish(
      R"(^\s*(?:who|which|what)\s+(?:is|was)\s+the\s+(last)\s+([a-z]+)\s+(to)\s+(?:(actually)\s+)?)"
      R"((finish|complete)(?:\s+((?:the|this)\s+race))?\s*[?.!]?\s*$)");
  re2::StringPiece edge, noun, to, actually, verb, race;
  if (!RE2::FullMatch(road.lowered, kLastToFinish, &edge, &noun, &to, &actually, &verb, &race)) {
    return false;
  }
  const VColumn* shown = ColumnAskedByWho(table);
  if (shown == nullptr || shown->hidden || TimeColumn(table) != nullptr ||
      !NamesWhoeverTakesPart({noun.data(), noun.size()})) {
    return false;
  }
  // Either nothing was read yet, over rows in the file's order, or a reader of that order took
  // "the last driver" as the last row, leaving the words of finishing.
  const size_t edge_at = road.OffsetOf(edge);
  const size_t noun_at = road.OffsetOf(noun);
  const bool edge_free = road.Free(edge_at, edge_at + edge.size());
  const bool fresh = edge_free && keeps_file_order && NothingRead(road) &&
                     road.Free(noun_at, noun_at + noun.size());
  if (!fresh && (edge_free || !LastRowOfShownRead(road, *shown))) return false;
  for (const re2::StringPiece& part : {to, actually, verb, race}) {
    const size_t at = part.empty() ? 0 : road.OffsetOf(part);
    if (!part.empty() && !road.Free(at, at + part.size())) return false;
  }
  const FinishTimes times = FinishTimesOf(table);
  if (times.column == nullptr) return false;
  for (const re2::StringPiece& part : {edge, noun, to, actually, verb, race}) {
    if (!part.empty()) road.TakeIfFree(part);
  }
  Choices& read = road.out.choices;
  read.filters.push_back(Filter{.column = times.column->name, .op = "not_null", .from = "user"});
  if (!times.not_finished.empty()) {
    Filter left_out{.column = times.column->name, .op = "not_in", .from = "user"};
    for (const std::string& cell : times.not_finished) left_out.values.emplace_back(cell);
    read.filters.push_back(std::move(left_out));
  }
  read.columns = {shown->name};
  read.output = "list";
  read.output_from = "user";
  read.row_place = RowPlace{.place = "last", .from = "user"};
  road.identifiers_named.clear();
  road.noun_columns.clear();
  road.out.hints.push_back(StrCat("the rows that finished hold a time in ", times.column->name,
                                  "; ", shown->name,
                                  " is taken from the last of them, in the "
                                  "file's order"));
  return true;
}

}  // namespace ks::answer::internal
