// File: files/readers/tokenize.h
//
// TokenizeText splits a whole decoded text into the rows of a RowList with
// the CsvReader, on several threads for large texts. The text is split after
// line feeds; each piece is read as if a record began there, and a piece is
// kept only when the piece before it ended with a completed record. Where a
// quoted field runs over a split, reading goes on in order from the record
// it began up to the next split that a record ends on, and the pieces from
// there on are kept again. The result, errors included, is the one a single
// reader gives.
// Internal to the readers.
#pragma once

#include <string>
#include <string_view>

#include "files/core/progress.h"
#include "files/core/row_list.h"

namespace ks::files::readers {

// Turns the line ends of a text written with CR alone (old Mac files) into
// LFs, in place: when carriage returns that precede no LF outnumber the LFs.
// Other texts are left as they are, so a stray CR stays field text. Returns
// whether the text was changed.
bool UseLineFeeds(std::string& text);

// Announces the "read" stage, then reads every record. The list's arena
// keeps the text and every copied field alive. Throws the reader's errors.
core::RowList TokenizeText(std::string text, std::string_view delimiter, core::Progress& progress);

}  // namespace ks::files::readers
