// File: files/readers/xls/bridge.h
//
// The legacy workbook bridge: the thin layer between the legacy workbook
// reader (xls.h) and the parse pipeline. It opens a workbook and turns the
// reader's failure into a FormatError for the user, lists the workbook's
// sheets, and reads one sheet into rows of text cells with one fixed text
// form per cell kind, guarding memory with a cell budget and a text budget
// derived from the file's size. It reports no native column types.
//
// Failures: FormatError when the bytes do not open as a legacy workbook or
// the sheet asked for is not there; ParseError for the budgets; a plain
// ks::InvalidArgument "list index out of range" for a workbook without
// sheets; the reader's own ReaderError for a date cell it cannot convert.
// Nothing is kept of a failed read. Calls share nothing and may run at once.
//
// Example:
//   core::RowList rows = ReadXLS(bytes, "");     // the first sheet
//   auto sheets = ListSheetsXLS(bytes);          // [{"Data", 9, 4}, ...]
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/core/row_list.h"
#include "files/readers/xls/xls.h"

namespace ks::files::readers {

// One sheet of a listing: `rows` leaves out the header row (never below 0).
struct XLSSheetEntry {
  std::string name;
  int64_t rows = 0;
  int64_t columns = 0;
};

// Open of the reader, with a failure turned into a FormatError.
xls::Book OpenXLS(std::string_view data);

// The worksheets in workbook order, hidden ones included.
std::vector<XLSSheetEntry> ListSheetsXLS(std::string_view data);

// The rows of sheet `sheet` (exact name), or of the first sheet when empty,
// trimmed of trailing blank rows and columns.
core::RowList ReadXLS(std::string_view data, std::string_view sheet);

// The text of a number cell: whole numbers as all their digits ("3",
// "100000000000000000000", -0.0 as "0"), others in round-trip form.
std::string XLSNumberText(double x);

}  // namespace ks::files::readers
