// File: files/readers/xls/bridge.h
//
// The legacy workbook bridge: the thin layer between the legacy workbook
// reader (xls.h) and the parse pipeline. It opens a workbook and turns the
// reader's failure into a FormatError for the user, lists the workbook's
// sheets, and reads one sheet into rows of text cells with one fixed text
// form per cell kind, guarding memory with a cell budget and a text budget
// derived from the file's size. It reports no native column types.
//
// Failures: FormatError when the bytes do not open as a legacy workbook (a
// password, damage, or another format, in the user's words, with the
// reader's own text nested inside for the log), the sheet asked for is not
// there, or the workbook has no worksheets; ParseError for the budgets. A
// cell never fails the workbook: error cells read as their error texts and
// date cells as the newer workbook format reads them. Nothing is kept of a
// failed read. Calls share nothing and may run at once.
//
// Example:
//   core::RowList rows = ReadXls(bytes, "");     // the first sheet
//   auto sheets = ListSheetsXls(bytes);          // [{"Data", 9, 4}, ...]
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/core/row_list.h"
#include "files/readers/xls/xls.h"

namespace ks::files::readers {

// One sheet of a listing: `rows` leaves out the header row (never below 0).
struct XlsSheetEntry {
  std::string name;
  int64_t rows = 0;
  int64_t columns = 0;
};

// Open of the reader, with a failure turned into a FormatError.
xls::Book OpenXls(std::string_view data);

// The worksheets in workbook order, hidden ones included.
std::vector<XlsSheetEntry> ListSheetsXls(std::string_view data);

// The rows of sheet `sheet` (exact name), or of the first sheet when empty,
// trimmed of trailing blank rows and columns.
core::RowList ReadXls(std::string_view data, std::string_view sheet);

// The text of an error cell's code: "#N/A", "#DIV/0!", "#REF!", ...
std::string XlsErrorText(int code);

// The text of a date cell's serial: "2024-03-07", "2024-03-07 14:05:09", a
// time of day ("12:00:00") below 1, "#VALUE!" outside the calendar; a
// duration cell ([h]:mm) as elapsed time ("1 day, 12:00:00").
std::string XlsDateText(double serial, int date_mode, bool duration);

// The text of a number cell: whole numbers as all their digits ("3",
// "100000000000000000000", -0.0 as "0"), others in round-trip form.
std::string XlsNumberText(double x);

}  // namespace ks::files::readers
