// "What is the game after Oklahoma State" over a schedule whose opponents read "Oklahoma" at home
// and "at Oklahoma State" away: a value the reading found ("Oklahoma") may stop short of the words
// the question goes on with, while a longer cell holds them all once its marks are let go of: the
// mark of an away or a neutral game ("at", "vs.") or a footnote's. That cell names the row, the
// words left over being part of it.
#include <re2/re2.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "answer/vocab.h"

namespace ks::answer::internal {

std::optional<CellNamed> OpponentCellSaidAt(const Road& road, const VTable& table, size_t at) {
  // Two to four words ending the question, a "the" before them aside.
  static const RE2 kTail(
      R"(\s*(?:the\s+)?([a-z][a-z'.\-]*(?:\s+[a-z][a-z'.\-]*){1,3})\s*[?.!]*\s*)");
  if (at > road.lowered.size()) return std::nullopt;
  re2::StringPiece tail(road.lowered.data() + at, road.lowered.size() - at), words;
  if (!RE2::FullMatch(tail, kTail, &words)) return std::nullopt;
  const size_t start = road.OffsetOf(words);
  const size_t end = start + words.size();
  // Only where some of the words were left over: a value read in full names its own row.
  bool any_free = false;
  for (size_t byte = start; byte < end; ++byte) {
    any_free = any_free || (road.lowered[byte] != ' ' && road.Free(byte, byte + 1));
  }
  if (!any_free) return std::nullopt;
  const std::string_view said(words.data(), words.size());
  std::optional<CellNamed> found;
  for (const VColumn& column : table.Columns()) {
    if (column.kind != "text" || column.personal || column.hidden) continue;
    for (const std::string& sample : column.samples) {
      // The cell is the words said once its marks are let go of ("at", a closing "*").
      if (BareCell(sample) != said || LowerKeepOffsets(sample) == said) continue;
      // A cell in two columns, or in a column whose rows share cells that were not all seen,
      // names no one row.
      const bool every_cell_seen = !column.looked_up && column.distinct > 0 &&
                                   static_cast<int64_t>(column.samples.size()) == column.distinct;
      if (found || (!OneRowPerValue(table, column) && !every_cell_seen)) return std::nullopt;
      found = CellNamed{.column = column.name, .cell = sample, .start = start, .end = end};
    }
  }
  return found;
}

}  // namespace ks::answer::internal
