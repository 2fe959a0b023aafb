// File: files/quality/notes.h
//
// Note rows: lines of text under the data of a spreadsheet export (a
// footnote, a source line, a disclaimer) that would otherwise load as records
// with every other column blank. NoteRows marks them, at most the last five
// rows and only in files whose typical row fills at least three cells;
// NoteIssue makes the quality issue that offers to set them aside.
//
// Pure functions over the rows; callable from any thread.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

#include "files/core/rows.h"
#include "files/quality/internals.h"
#include "files/quality/issue.h"

namespace ks::files::quality {

// One mark per data row; all false when the file does not qualify.
Mask NoteRows(const core::Rows& rows);

// Whether `text` is a sentence (25 characters and 4 words or more) more than
// twice as long as any other cell at `position` (row `row_index` left out).
bool LongerThanColumn(const core::Rows& rows, size_t position, std::string_view text,
                      size_t row_index);

// The "notes_rows" issue for the marked rows. REQUIRES: a row is marked.
IssueRec NoteIssue(const Mask& marks, const core::Rows& rows, int64_t total_rows);

}  // namespace ks::files::quality
