// "How many ships were scrapped" over a column of fates ("Scrapped in 1972", "Sunk by U-47"):
// a participle said of the rows that opens, as a whole word, the cells of one text column of
// what befell each row (filled on every row, each cell opening with a participle) keeps the rows
// whose cell opens with it. Read only where the column was sampled in full, so that the
// cells it keeps are the ones seen, where no column is named by the word, where no cell says
// the word further in ("Re-elected") and where no other column's cells open with it; a
// participle said after a negation stays unread.
#include <absl/strings/ascii.h>
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "answer/ascii.h"
#include "answer/everyday_column_names.h"
#include "answer/reader_road.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer::internal {
namespace {

// True when the lowered cell opens with `word` as a whole word ("scrapped in 1972"); `longer`
// is set when it opens with the word's letters inside a longer word ("scrappedx").
bool OpensWith(std::string_view cell, std::string_view word, bool& longer) {
  if (!cell.starts_with(word)) return false;
  if (cell.size() == word.size()) return true;
  const auto next = static_cast<unsigned char>(cell[word.size()]);
  if (absl::ascii_isalnum(next) || next >= 0x80) {
    longer = true;
    return false;
  }
  return true;
}

// True when the lowered cell opens with a participle ("scrapped in 1972", "sunk by a mine",
// "re-elected"): it says what befell its row.
bool OpensWithParticiple(std::string_view cell) {
  static const RE2 kParticiple(
      R"(^(?:[a-z]+-)?(?:[a-z]{2,}ed|sunk|sank|sold|shut|lost|won|built|broken|stolen|struck|)"
      R"(taken|given|kept|left|held|made)(?:[^a-z]|$))");
  return RE2::PartialMatch(re2::StringPiece(cell.data(), cell.size()), kParticiple);
}

// The one shown text column sampled in full whose cells open with `word`, and none inside a
// longer word nor further in; null when none or several do.
const VColumn* ColumnOpenedBy(const VTable& table, std::string_view word) {
  const VColumn* found = nullptr;
  for (const VColumn& column : table.Columns()) {
    if (column.kind != "text" || column.hidden || column.personal || column.samples.empty() ||
        column.distinct < 0 || static_cast<int64_t>(column.samples.size()) < column.distinct) {
      continue;
    }
    // A column of what befell each row: filled on every row, each cell opening with a
    // participle. A column of notes ("Played at a neutral ground" among other notes) says a
    // word of some rows only, which other rows may share unsaid.
    if (column.filled < 0 || column.filled != table.rows) continue;
    bool longer = false;
    bool opened = false;
    bool inside = false;
    bool befell = true;
    for (const std::string& cell : column.samples) {
      const std::string lowered = Lower(TrimSpace(cell));
      opened = OpensWith(lowered, word, longer) || opened;
      // "Re-elected", "Retired; sold in 1960": the word said further in keeps those rows too,
      // which a cell's opening cannot tell.
      inside = inside || lowered.find(word, 1) != std::string::npos;
      befell = befell && OpensWithParticiple(lowered);
    }
    if (longer || inside) return nullptr;
    if (!befell) continue;
    if (!opened) continue;
    if (found != nullptr) return nullptr;
    found = &column;
  }
  return found;
}

}  // namespace

void ReadFateParticiples(Road& road, const VTable* table) {
  static const RE2 kParticiple(
      R"(\b(?:were|was|been|being|are|is|got|get|gets|that|which|who)\s+([a-z]{3,}ed|sunk|sold|shut)\b)");
  static const RE2 kNegated(R"(\b(?:not|never|no)\s+$|n['’]t\s+$)");
  if (table == nullptr) return;
  re2::StringPiece rest(road.lowered), word;
  while (RE2::FindAndConsume(&rest, kParticiple, &word)) {
    const size_t start = road.OffsetOf(word);
    const std::string said(word.data(), word.size());
    if (!road.Free(start, start + said.size()) ||
        RE2::PartialMatch(re2::StringPiece(road.lowered.data(), start), kNegated) ||
        AnyColumnHoldsWord(*table, said)) {
      continue;
    }
    const VColumn* column = ColumnOpenedBy(*table, said);
    if (column == nullptr) continue;
    road.Take(start, start + said.size());
    road.out.choices.filters.push_back(
        Filter{.column = column->name, .op = "starts_with", .values = {said}, .from = "user"});
    road.out.hints.push_back(StrCat("“", road.question.substr(start, said.size()),
                                    "” keeps the rows whose ", column->name, " opens with it"));
  }
}

}  // namespace ks::answer::internal
