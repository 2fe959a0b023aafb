/*
 * Meters bytes drawn from a source against a shared budget, and strips blank edges from row lists
 * with one common blank test.
 */
#include "files/readers/read.h"

#include <algorithm>

#include "files/core/unicode.h"
#include "files/readers/errors.h"

namespace ks::files::readers {

size_t LimitedReader::Read(char* buf, size_t len) {
  if (left_ < 1) {
    throw ParseError(
        "This workbook is too large to read: its contents unpack to far more than the file's size. "
        "Open it in Excel and save it again, or split it into smaller files.");
  }
  // left_ is at least 1 here, so the cast cannot wrap.
  size_t want = std::min(static_cast<size_t>(left_), len);
  size_t got = source_(buf, want);
  // Charges the bytes delivered, not those requested, so a short read costs only what it returned.
  left_ -= static_cast<int64_t>(got);
  return got;
}

bool AllBlank(std::span<const std::string_view> row) {
  return std::all_of(row.begin(), row.end(),
                     [](std::string_view cell) { return core::IsBlank(cell); });
}

void Trim(core::RowList& rows) {
  size_t keep = rows.size();
  while (keep > 0 && AllBlank(rows[keep - 1])) --keep;
  rows.Truncate(keep);
  if (keep == 0) return;
  size_t width = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    auto row = rows[i];
    // Scans leftwards only down to the widest column so far: at width 3, a five-cell row has just
    // its last two cells tested.
    for (size_t col = row.size(); col > width; --col) {
      if (!core::IsBlank(row[col - 1])) {
        width = col;
        break;
      }
    }
  }
  // Only the first column holding anything still keeps one column.
  rows.CutRows(std::max<size_t>(width, 1));
}

}  // namespace ks::files::readers
