// A span that has not ended: "which players' span has not ended" over a Span column of
// "1997–2006" and "2009–" keeps the rows whose span is still open, the cells with no last year
// ("2009–", "2009–present"). Only a text column whose every cell was sampled and is such a span
// is read so, said right before the words, and only to list the names of the rows (the column
// named before the span) or to count the rows.
#include <re2/re2.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The open cells of a column of spans; empty unless every cell was sampled, each is a span of
// years and some but not all are open.
std::vector<std::string> OpenSpanCells(const VColumn& column) {
  static const RE2 kSpan(
      R"((?i)^\s*\d{4}\s*(?:-|–|—)\s*(\d{4}|\d{2}|present|current|now|today)?\s*$)");
  static const RE2 kClosedEnd(R"(\d+)");
  if (column.kind != "text" || column.hidden || column.personal || column.distinct <= 0 ||
      static_cast<int64_t>(column.samples.size()) != column.distinct) {
    return {};
  }
  std::vector<std::string> open;
  for (const std::string& cell : column.samples) {
    std::string end;
    if (!RE2::FullMatch(cell, kSpan, &end)) return {};
    if (!RE2::FullMatch(end, kClosedEnd)) open.push_back(cell);
  }
  if (open.size() == column.samples.size()) return {};
  return open;
}

}  // namespace

void ReadOpenSpans(Road& road, const VTable* table) {
  // "has not ended", "hasn't ended yet", "has not yet ended", "is not over".
  static const RE2 kNotEnded(
      R"(\b([a-z]+)['’]?s?\s+((?:(?:has|have|is|are)\s+not|(?:has|have|is|are)n['’]?t)(?:\s+yet)?)"
      R"(\s+(?:ended|finished|over|closed)(?:\s+yet)?)\s*[?.!]?\s*$)");
  re2::StringPiece noun, said;
  if (table == nullptr || !RE2::PartialMatch(road.lowered, kNotEnded, &noun, &said)) return;
  Choices& choices = road.out.choices;
  const size_t noun_at = road.OffsetOf(noun);
  const size_t start = road.OffsetOf(said);
  const size_t end = start + said.size();
  if (!road.Free(start, end) || choices.top || choices.compare || choices.period ||
      !choices.columns.empty() || road.any_one_asked) {
    return;
  }
  // The span's column is the one grouped by the noun said right before the words.
  const VColumn* span = nullptr;
  for (const Grouping& grouping : choices.groupings) {
    const auto at = road.out.group_at.find(grouping.column);
    if (at != road.out.group_at.end() && at->second == noun_at && grouping.grain.empty()) {
      span = table->Column(grouping.column);
    }
  }
  if (span == nullptr) return;
  const std::vector<std::string> open = OpenSpanCells(*span);
  if (open.empty()) return;
  const bool listed = choices.measures.empty() && choices.groupings.size() == 2 &&
                      choices.groupings.back().column == span->name;
  const bool counted = RowsCountedOnly(choices) && choices.groupings.size() == 1;
  const VColumn* names = listed ? table->Column(choices.groupings.front().column) : nullptr;
  if (listed) {
    const auto names_at = road.out.group_at.find(choices.groupings.front().column);
    if (names == nullptr || names == span || names->kind != "text" || names->personal ||
        !choices.groupings.front().grain.empty() || names_at == road.out.group_at.end() ||
        names_at->second >= noun_at) {
      return;
    }
  }
  if (!listed && !counted) return;
  Filter filter{.column = span->name, .op = open.size() == 1 ? "=" : "in", .from = "user"};
  for (const std::string& cell : open) filter.values.emplace_back(cell);
  choices.filters.push_back(std::move(filter));
  choices.groupings.clear();
  road.out.group_at.clear();
  road.out.wants_rank = false;
  choices.output_from = "user";
  if (listed) {
    choices.columns = {names->name};
    choices.output = "list";
  } else {
    choices.output = "number";
  }
  road.Take(start, end);
  road.out.hints.push_back(StrCat("“", road.question.substr(start, end - start),
                                  "” keeps the rows whose ", span->name, " has no end yet"));
}

}  // namespace ks::answer::internal
