// Helpers of ReadRowOrder for the rows a question names without a column: the column that labels
// the rows ("what is the first track on the album" shows the track's title), a row named by a
// part of its label ("who finished right before Florea" over "Răzvan Florea") and the column asked
// of the row at a place ("the price of the first product on the list"). Each is read only where it
// is sure: one label column, one cell that holds the words.
#include <re2/re2.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string>

#include "answer/reader_road.h"
#include "answer/words.h"

namespace ks::answer::internal {
namespace {

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool IsLower(char c) { return std::islower(static_cast<unsigned char>(c)) != 0; }

// True when `words` stand at the start or at the end of the lowered `cell` as whole words, as a
// first name or a surname does.
bool HoldsAtEdge(const std::string& cell, std::string_view words) {
  if (cell.size() <= words.size()) return false;
  const auto boundary = [&](size_t at) {
    return std::isalnum(static_cast<unsigned char>(cell[at])) == 0;
  };
  if (cell.compare(0, words.size(), words) == 0 && boundary(words.size())) return true;
  const size_t from = cell.size() - words.size();
  return cell.compare(from, words.size(), words) == 0 && boundary(from - 1);
}

// True when every cell is written like a code: a digit and no lower-case letter ("00M", "B-12").
bool HoldsCodes(const VColumn& column) {
  return column.role == "id" ||
         std::all_of(column.samples.begin(), column.samples.end(), [](const std::string& cell) {
           return std::any_of(cell.begin(), cell.end(), IsDigit) &&
                  std::none_of(cell.begin(), cell.end(), IsLower);
         });
}

}  // namespace

const VColumn* LabelColumn(const VTable& table) {
  // A column called name or title labels the rows before any other. Its count of different
  // values tells one a row where its cells are never sampled (the names of people).
  const VColumn* naming = NamingColumn(table);
  if (naming != nullptr && !naming->hidden && EachOnItsOwnRow(table, *naming)) return naming;
  for (const VColumn& column : table.Columns()) {
    if (column.kind != "text" || column.personal || column.hidden) continue;
    // A code ("00M") tells the rows apart but is not what people call them.
    return OneRowPerValue(table, column) && !HoldsCodes(column) ? &column : nullptr;
  }
  return nullptr;
}

std::optional<CellNamed> CellNamedByPart(const Road& road, const VTable& table, size_t at,
                                         size_t until) {
  // One to three words ending the question (or its bytes before `until`), a "the" before them
  // aside.
  static const RE2 kTail(R"((?:the\s+)?([a-z][a-z'\-]*(?:\s+[a-z][a-z'\-]*){0,2})\s*[?.!]*\s*)");
  until = std::min(until, road.lowered.size());
  if (at > until) return std::nullopt;
  re2::StringPiece tail(road.lowered.data() + at, until - at), words;
  if (!RE2::FullMatch(tail, kTail, &words) || words.size() < 3) return std::nullopt;
  const size_t start = road.OffsetOf(words);
  if (!road.Free(start, start + words.size())) return std::nullopt;
  std::optional<CellNamed> found;
  for (const VColumn& column : table.Columns()) {
    if (column.kind != "text" || column.personal) continue;
    for (const std::string& sample : column.samples) {
      const std::string_view said(words.data(), words.size());
      const std::string bare = LowerKeepOffsets(BareCell(sample));
      if (bare != said && !HoldsAtEdge(bare, said) &&
          !HoldsAtEdge(LowerKeepOffsets(sample), said)) {
        continue;
      }
      // Words in two cells name no one row; nor do they in a column whose rows share cells,
      // unless every cell was seen: the cell is then sure, and the rows holding it are left to
      // the look-up of their neighbour, which answers only where those neighbours agree.
      const bool every_cell_seen = !column.looked_up && column.distinct > 0 &&
                                   static_cast<int64_t>(column.samples.size()) == column.distinct;
      if (found || (!OneRowPerValue(table, column) && !every_cell_seen)) return std::nullopt;
      found = CellNamed{
          .column = column.name, .cell = sample, .start = start, .end = start + words.size()};
    }
  }
  return found;
}

const VColumn* ColumnOfPlacedRow(const Road& road, const VTable& table, size_t start, size_t end) {
  static const RE2 kAsked(
      R"(^\s*(?:what|who|which)(?:\s+(?:is|was)|'s)\s+the\s+([a-z][a-z ]*?)\s+of\s+the\s+$)");
  std::string asked;
  if (!RE2::FullMatch(std::string_view(road.lowered).substr(0, start), kAsked, &asked)) {
    return nullptr;
  }
  const VColumn* label = LabelColumn(table);
  const VColumn* shown = nullptr;
  for (const VColumn& column : table.Columns()) {
    const std::string said = LowerKeepOffsets(column.chat.empty() ? column.name : column.chat);
    if (said == asked || LowerKeepOffsets(column.name) == asked) shown = &column;
  }
  if (label == nullptr || shown == nullptr || shown == label || shown->personal || shown->hidden) {
    return nullptr;
  }
  // The words between the place and "on the list" or "listed" must name the rows: their noun,
  // the label, or another column that holds a value on one row only, whose cell on the row at
  // the place is as good a name for it.
  static const RE2 kPlaced(
      R"(^(?:first|last|top)\s+([a-z ]+?)\s+(?:(?:on|in)\s+|(?:listed|shown|mentioned)\b))");
  std::string placed;
  if (!RE2::PartialMatch(std::string_view(road.lowered).substr(start, end - start), kPlaced,
                         &placed)) {
    return nullptr;
  }
  const std::string label_said = LowerKeepOffsets(label->chat.empty() ? label->name : label->chat);
  const size_t placed_at = road.lowered.find(placed, start);
  const bool names_rows =
      std::any_of(road.row_nouns.begin(), road.row_nouns.end(),
                  [&](const std::pair<size_t, size_t>& span) { return span.first == placed_at; });
  if (names_rows || !WordIndex(label_said, placed).empty()) return shown;
  // "the category of the last supplier" asks of a supplier, whose rows may say other categories.
  for (const VColumn& column : table.Columns()) {
    if (&column == shown || column.kind != "text" || column.personal || column.hidden ||
        !OneRowPerValue(table, column)) {
      continue;
    }
    const std::string said = LowerKeepOffsets(column.chat.empty() ? column.name : column.chat);
    if (said == placed || LowerKeepOffsets(column.name) == placed) return shown;
  }
  return nullptr;
}

}  // namespace ks::answer::internal
