// File: csvsafe/csvsafe.h
//
// The guard every CSV file the system writes from data it did not author
// passes its cells through. A spreadsheet program treats a cell that begins
// with "=", "+", "-" or "@" (or a tab or carriage return) as a formula; the
// guard prefixes such a cell with a single quote so that it shows as text,
// but leaves numbers alone so that negative amounts stay numbers.
//
// Pure functions; callable from any thread.
//
// Example:
//   Cell("=SUM(A1:A3)")   // "'=SUM(A1:A3)"
//   Cell("-12.5")         // "-12.5"
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ks::csvsafe {

// The guarded form of one cell.
std::string Cell(std::string_view text);

// The stricter guard of a record under review (the audit trail): every cell that begins
// with a trigger is prefixed, numbers such as "-3" included, since no cell there is an amount
// to add up.
std::string StrictCell(std::string_view text);

// Cell of each element, in order, as a new list.
std::vector<std::string> Cells(std::span<const std::string> cells);

// Whether the whole text reads as a 64-bit float that is not too large:
// decimal or hexadecimal (with a binary exponent) digits, "inf",
// "infinity" or "nan"; single underscores may stand between digits.
bool ReadsAsNumber(std::string_view text);

}  // namespace ks::csvsafe
