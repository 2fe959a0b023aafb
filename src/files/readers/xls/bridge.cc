#include "files/readers/xls/bridge.h"

#include <cmath>
#include <stdexcept>

#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>
#include "base/errors.h"
#include "files/core/text_forms.h"
#include "files/readers/errors.h"
#include "files/readers/read.h"

namespace ks::files::readers {
namespace {

constexpr size_t kListedSheetNames = 12;

constexpr std::string_view kNotAWorkbook =
    "This does not open as an Excel 97-2003 workbook. If it is newer, it should "
    "have a .xlsx extension. (";

constexpr std::string_view kTextTooLarge =
    "This file is too large when unpacked: its values add up to far more than the "
    "file's size. Split it into smaller files.";

}  // namespace

std::string XLSNumberText(double x) {
  if (!std::isfinite(x) || std::trunc(x) != x) return core::RoundTripFloat(x);
  if (x == 0) return "0";
  return absl::StrFormat("%.0f", x);  // exact digits of a whole double
}

xls::Book OpenXLS(std::string_view data) {
  try {
    return xls::Open(data);
  } catch (const xls::ReaderError& e) {
    throw FormatError(std::string(kNotAWorkbook) + e.what() + ")");
  }
}

std::vector<XLSSheetEntry> ListSheetsXLS(std::string_view data) {
  const xls::Book book = OpenXLS(data);
  std::vector<XLSSheetEntry> entries;
  for (const xls::Sheet& sheet : book.Sheets()) {
    entries.push_back({sheet.Name(), std::max(0, sheet.NRows() - 1), sheet.NCols()});
  }
  return entries;
}

core::RowList ReadXLS(std::string_view data, std::string_view sheet_name) {
  const xls::Book book = OpenXLS(data);
  if (book.Sheets().empty()) throw ks::InvalidArgument("list index out of range");
  const xls::Sheet* sheet = nullptr;
  if (sheet_name.empty()) {
    sheet = &book.Sheets().front();
  } else {
    for (const xls::Sheet& s : book.Sheets()) {
      if (s.Name() == sheet_name) {
        sheet = &s;
        break;
      }
    }
  }
  if (sheet == nullptr) {
    std::vector<std::string> names;
    for (const xls::Sheet& s : book.Sheets()) {
      if (names.size() == kListedSheetNames) break;
      names.push_back(s.Name());
    }
    throw FormatError(absl::StrFormat("This workbook has no sheet called '%s'. It has: %s",
                                      sheet_name, absl::StrJoin(names, ", ")));
  }

  const auto size = static_cast<int64_t>(data.size());
  const int64_t cell_budget = CellBudget(size);
  if (sheet->NCols() >= 1 && cell_budget / sheet->NCols() < sheet->NRows()) {
    throw ErrTooManyCells(cell_budget);
  }
  int64_t text_left = UnpackBudget(size);

  core::RowList rows;
  rows.Reserve(static_cast<size_t>(sheet->NRows()),
               static_cast<size_t>(sheet->NRows()) * static_cast<size_t>(sheet->NCols()));
  for (int r = 0; r < sheet->NRows(); ++r) {
    rows.AddRow();
    for (int c = 0; c < sheet->NCols(); ++c) {
      const xls::Cell cell = sheet->Cell(r, c);
      switch (cell.type) {
        case xls::kCellText:
          text_left -= static_cast<int64_t>(cell.text.size());
          if (text_left < 0) throw ParseError(std::string(kTextTooLarge));
          rows.AddCell(cell.text);
          break;
        case xls::kCellNumber:
          rows.AddCell(XLSNumberText(cell.number));
          break;
        case xls::kCellDate: {
          const xls::DateTuple t = xls::XLDateAsTuple(cell.number, book.DateMode());
          if (!t.ok()) throw *t.error;
          std::string text = absl::StrFormat("%04d-%02d-%02d", t.year, t.month, t.day);
          if (t.hour != 0 || t.minute != 0 || t.second != 0) {
            absl::StrAppendFormat(&text, " %02d:%02d:%02d", t.hour, t.minute, t.second);
          }
          rows.AddCell(text);
          break;
        }
        case xls::kCellBoolean:
          rows.AddCellView(cell.number != 0 ? "TRUE" : "FALSE");
          break;
        case xls::kCellError:
          rows.AddCell(absl::StrFormat("%d", static_cast<int64_t>(cell.number)));
          break;
        default:
          rows.AddCellView("");
          break;
      }
    }
  }
  Trim(rows);
  return rows;
}

}  // namespace ks::files::readers
