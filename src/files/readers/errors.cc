/*
 * Words the shared cell-budget failure and derives a file's cell and unpacked-text budgets from
 * its size, each with a floor for small files.
 */
#include "files/readers/errors.h"

#include <algorithm>

#include "base/number_text.h"
#include "files/core/text_forms.h"

namespace ks::files::readers {

namespace {
constexpr int64_t kMinCellBudget = 4'194'304;
constexpr int64_t kMinUnpackBudget = 67'108'864;
// Both budgets outgrow their floors at the same file size: 67,108,864 / 16 = 4,194,304 bytes.
constexpr int64_t kUnpackBytesPerFileByte = 16;
}  // namespace

ParseError ErrTooManyCells(int64_t budget) {
  return ParseError("This file is too large to read: it unfolds into more than " +
                    Thousands(budget) +
                    " cells (rows \u00d7 columns). Remove empty rows and columns, or split it into "
                    "smaller files.");
}

int64_t CellBudget(int64_t file_bytes) { return std::max(kMinCellBudget, file_bytes); }

// A 1,000-byte file gets the floor; a 5,000,000-byte one gets 80,000,000.
int64_t UnpackBudget(int64_t file_bytes) {
  return std::max(kMinUnpackBudget, file_bytes * kUnpackBytesPerFileByte);
}

}  // namespace ks::files::readers
