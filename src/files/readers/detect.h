// File: files/readers/detect.h
//
// The decisions made before any row is trusted: which character separates
// the fields of a delimited text (DetectDelimiter, on at most 20 non-blank
// lines), which of the first 15 rows holds the column names
// (DetectHeaderRow), and whether that row holds data after all
// (LooksHeaderless). Stateless and thread-safe; nothing here fails.
//
// Example:
//   DelimiterGuess d = DetectDelimiter(text, "sales.csv");
//   if (!d.confident) Warn(...);
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "files/core/row_list.h"

namespace ks::files::readers {

struct DelimiterGuess {
  std::string delimiter;  // ",", ";", "\t" or "|"
  bool confident = false;
};

// The delimiter of a decoded text. The file name (may be empty) breaks ties
// by its extension: ".tsv" and ".tab" for tab, ".psv" for the vertical bar.
DelimiterGuess DetectDelimiter(std::string_view text, std::string_view file_name);

// Index of the header row among the rows as read (blank rows included).
// Leading blank rows are passed over; the first 15 rows from the first
// filled one are scored (of equal scores, the first of the widest rows
// wins), up to the first row that fills three or more cells and is as wide
// as any of them, and when none qualifies that first filled row (0 when
// every row is blank) is the answer.
size_t DetectHeaderRow(const core::RowList& rows);

// Whether the row chosen as header holds data instead of names: every cell
// of it reads as a number or a date, and each column below it (up to 200
// rows) reads as the same: numbers under a number, dates under a date.
bool LooksHeaderless(const core::RowList& rows, size_t header_index);

// Up to n lines that are not blank, untrimmed, without their line breaks.
std::vector<std::string_view> FirstNonBlankLines(std::string_view text, size_t n);

// Fields the delimiter makes of one line, quote-aware.
size_t FieldCount(std::string_view line, std::string_view delimiter);

// Whether a cell reads as a data value (digits, spaces and ",.()-+₹$£€¥%/")
// rather than a name.
bool LooksLikeValue(std::string_view cell);

}  // namespace ks::files::readers
