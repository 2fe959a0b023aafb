// File: files/readers/xlsx/xlsx.h
//
// The XLSX workbook reader (".xlsx", ".xlsm", ".xltx"). ListSheetsXlsx lists
// a workbook's worksheets with their stated size; ReadXlsx reads one sheet
// into rows of cell texts (numbers in fixed forms, dates as ISO 8601 texts,
// booleans as "TRUE"/"FALSE"), trimmed of trailing blank rows and columns.
//
// Failures: a FormatError when the bytes do not open as a workbook (in the
// user's words for a password or the strict format), the sheet is not there
// or is a chart, the workbook has no worksheets, or a sheet is broken (the
// damaged-workbook sentence, with the reader's own text nested inside for
// the log); the ParseErrors of the budgets and limits. No partial result is
// returned with a failure. Calls share nothing and may run concurrently.
//
// Example:
//   core::RowList rows = ReadXlsx(bytes, "");   // the first worksheet
//   auto sheets = ListSheetsXlsx(bytes);     // [{"Data", 120, 6}, ...]
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/core/row_list.h"

namespace ks::files::readers::xlsx {

// One worksheet of a listing. `rows` leaves out the header row; both counts
// come from the sheet's stated dimension (0 without one).
struct SheetListing {
  std::string name;
  int64_t rows = 0;
  int64_t columns = 0;
};

// Worksheets in workbook order, chart sheets left out, hidden ones included.
std::vector<SheetListing> ListSheetsXlsx(std::string_view data);

// How the large parts of a workbook (worksheets, shared strings) are read.
// kAuto reads plain XML with a quick reader and anything else, failures
// included, with the full XML decoder; kDecoderOnly always uses the decoder.
// Both give the same rows and errors: the choice is there to compare them.
enum class XmlPath { kAuto, kDecoderOnly };

// The rows of sheet `sheet` (exact name), or of the first worksheet when
// `sheet` is empty, trimmed as the readers' Trim does.
core::RowList ReadXlsx(std::string_view data, std::string_view sheet,
                       XmlPath path = XmlPath::kAuto);

}  // namespace ks::files::readers::xlsx
