// "Did not finish" over a table that marks the rows that did not finish: "how many racers did not
// finish", "which riders did not finish the race" keep the rows whose status cell says so ("DNF",
// "Ret", "Retired", "Did not finish"); "did not complete the race" says the same, and "did not
// qualify" keeps the rows marked "DNQ". Only a column whose every cell was sampled and that holds
// no other kind of mark beside them ("DNS", "DSQ") is read so: a rider who did not start or was
// disqualified may or may not be meant. Where no column marks it the words are left unread. A list
// of the rows kept by two marks ("DNF" or "Ret") is left to the look-ups, which decline it.
#include <re2/re2.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// "did not finish", "didn't finish the race", "failed to finish": the words at the close of the
// question, so that "did not finish in the top 5" (a place) is never read as this. The second
// group is the verb.
const RE2& NotFinishedSaid() {
  static const RE2 kSaid(
      R"(\b((?:(?:did|do|does|has|have|had)\s+not|(?:did|do|does|has|have|had)n['’]?t|failed\s+to|)"
      R"(never)\s+(finish(?:ed)?|complete[d]?|qualif(?:y|ied)))"
      R"((?:\s+(?:the|their|his|her)\s+(?:race|event|run))?)\s*[?.!]?\s*$)");
  return kSaid;
}

// True for a cell that says the row did not finish (`qualify` false) or did not qualify.
bool SaysNotFinished(std::string_view cell, bool qualify) {
  static const RE2 kFinish(R"((?i)^\s*(?:dnf|ret|retired|did\s+not\s+finish)\s*$)");
  static const RE2 kQualify(R"((?i)^\s*(?:dnq|did\s+not\s+qualify)\s*$)");
  return RE2::FullMatch(re2::StringPiece(cell.data(), cell.size()), qualify ? kQualify : kFinish);
}

// True for a mark of another way of not taking a place ("DNS", "DSQ", "Withdrew").
bool OtherMark(std::string_view cell, bool qualify) {
  static const RE2 kMark(R"((?i)^\s*(?:dns|dsq|dq|nc|wd|withdrew|withdrawn|disq|elim|eliminated|)"
                         R"(did\s+not\s+start|disqualified)\s*$)");
  return RE2::FullMatch(re2::StringPiece(cell.data(), cell.size()), kMark) ||
         SaysNotFinished(cell, !qualify);
}

// The cells of the table's one wholly sampled text column that say a row did not finish; empty
// when no column, or more than one, holds them, or the column holds other marks too.
std::pair<const VColumn*, std::vector<std::string>> NotFinishedCells(const VTable& table,
                                                                     bool qualify) {
  std::pair<const VColumn*, std::vector<std::string>> found{nullptr, {}};
  for (const VColumn& column : table.Columns()) {
    if (column.hidden || column.kind != "text") continue;
    std::vector<std::string> cells;
    bool other = false;
    for (const std::string& cell : column.samples) {
      if (SaysNotFinished(cell, qualify)) cells.push_back(cell);
      other = other || OtherMark(cell, qualify);
    }
    if (cells.empty()) continue;
    const bool whole =
        column.distinct >= 0 && static_cast<int64_t>(column.samples.size()) == column.distinct;
    if (found.first != nullptr || other || !whole) return {nullptr, {}};
    found = {&column, std::move(cells)};
  }
  return found;
}

// True when the reading counts or lists the rows and keeps none by `column` yet.
bool CountsOrListsRowsOnly(const Choices& choices, const VColumn& column) {
  const bool counted =
      choices.measures.size() == 1 &&
      ((choices.measures.front().column == "*" && choices.measures.front().agg == "count") ||
       (choices.measures.front().agg == "count_distinct" &&
        choices.measures.front().column != column.name));
  const bool listed = choices.measures.empty();
  const bool kept = std::any_of(choices.filters.begin(), choices.filters.end(),
                                [&](const Filter& filter) { return filter.column == column.name; });
  return (counted || listed) && !kept && !choices.top && !choices.compare &&
         std::none_of(choices.groupings.begin(), choices.groupings.end(),
                      [&](const Grouping& grouping) { return grouping.column == column.name; });
}

}  // namespace

void ReadNotFinished(Road& road, const VTable* table) {
  re2::StringPiece said, verb;
  if (table == nullptr || !RE2::PartialMatch(road.lowered, NotFinishedSaid(), &said, &verb)) return;
  const size_t start = road.OffsetOf(said);
  const size_t end = start + said.size();
  if (!road.Free(start, end)) return;
  const bool qualify = verb.starts_with("qualif");
  const auto [column, cells] = NotFinishedCells(*table, qualify);
  if (column == nullptr || !CountsOrListsRowsOnly(road.out.choices, *column)) return;
  Filter filter{.column = column->name, .op = cells.size() == 1 ? "=" : "in", .from = "user"};
  for (const std::string& cell : cells) filter.values.emplace_back(cell);
  road.out.choices.filters.push_back(std::move(filter));
  road.Take(start, end);
  road.out.hints.push_back(
      StrCat("“", road.question.substr(start, end - start), "” keeps the rows whose ", column->name,
             qualify ? " says they did not qualify" : " says they did not finish"));
}

}  // namespace ks::answer::internal
