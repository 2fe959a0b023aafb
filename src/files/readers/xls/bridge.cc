/*
 * Opens a legacy workbook through the xls reader and flattens one sheet into text cells, with a
 * fixed text form per cell kind. Listing and reading both go through OpenXls, so a reader failure
 * gives the same user-facing error in either. ReadXls picks the sheet, checks the cell budget
 * before it reserves memory, spends the text budget as it copies text cells, and trims the rows
 * last.
 */
#include "files/readers/xls/bridge.h"

#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>

#include <cmath>
#include <exception>
#include <stdexcept>

#include "base/errors.h"
#include "files/core/text_forms.h"
#include "files/readers/errors.h"
#include "files/readers/read.h"
#include "files/readers/workbook_problems.h"
#include "files/readers/xlsx/dates.h"

namespace ks::files::readers {
namespace {

constexpr size_t kListedSheetNames = 12;

// Ends in an open parenthesis: OpenXls appends the reader's own text and the closing one.
constexpr std::string_view kNotAWorkbook =
    "This does not open as an Excel 97-2003 workbook. If it is newer, it should "
    "have a .xlsx extension. (";

constexpr std::string_view kNotAWorkbookSentence =
    "This does not open as an Excel 97-2003 workbook. If it is newer, it should "
    "have a .xlsx extension.";
// This text and the next are compared whole with the reader's message, so they must stay identical
// to what the reader raises.
constexpr std::string_view kEncrypted = "Workbook is encrypted";
constexpr std::string_view kNoWorkbookStream = "Can't find workbook in OLE2 compound document";
constexpr std::string_view kZipSignature = "PK\x03\x04";

// A bare workbook stream starts with a BOF record: 0x0809, 0x0409, 0x0209 or
// 0x0009, little-endian.
bool LooksLikeBiff(std::string_view data) {
  return data.size() >= 2 && data[0] == '\x09' &&
         (data[1] == '\x08' || data[1] == '\x04' || data[1] == '\x02' || data[1] == '\x00');
}

constexpr std::string_view kTextTooLarge =
    "This file is too large when unpacked: its values add up to far more than the "
    "file's size. Split it into smaller files.";

// The texts a spreadsheet shows for its error codes.
struct ErrorCodeText {
  int code;
  std::string_view text;
};
constexpr ErrorCodeText kErrorTexts[] = {
    {0x00, "#NULL!"}, {0x07, "#DIV/0!"}, {0x0F, "#VALUE!"}, {0x17, "#REF!"},
    {0x1D, "#NAME?"}, {0x24, "#NUM!"},   {0x2A, "#N/A"},    {0x2B, "#GETTING_DATA"},
};

}  // namespace

std::string XlsErrorText(int code) {
  for (const ErrorCodeText& entry : kErrorTexts) {
    if (entry.code == code) return std::string(entry.text);
  }
  // No spreadsheet writes other codes; still an error, never a number.
  return "#N/A";
}

std::string XlsDateText(double serial, int date_mode, bool duration) {
  // Elapsed time does not depend on the workbook's date mode, so date_mode is not used here.
  if (duration) return xlsx::ExcelTimedelta(false, 0, serial);
  const xls::DateTuple t = xls::XLDateAsTuple(serial, date_mode);
  if (!t.ok() || (serial >= 0 && serial < 1)) {
    // Times of day, the first two months of 1900 and serials outside the
    // calendar read as the newer workbook format reads them, with this
    // reader's space between date and time.
    std::string text = xlsx::ExcelDate(false, date_mode == 1, serial);
    // A result without a 'T', such as a bare time of day or an error text, passes through
    // unchanged.
    if (size_t time = text.find('T'); time != std::string::npos) text[time] = ' ';
    return text;
  }
  std::string text = absl::StrFormat("%04d-%02d-%02d", t.year, t.month, t.day);
  // A serial at exactly midnight gives the date alone.
  if (t.hour != 0 || t.minute != 0 || t.second != 0) {
    absl::StrAppendFormat(&text, " %02d:%02d:%02d", t.hour, t.minute, t.second);
  }
  return text;
}

std::string XlsNumberText(double x) {
  // Infinity equals its own truncation, so the finite test has to keep it away from the
  // whole-number format below.
  if (!std::isfinite(x) || std::trunc(x) != x) return core::RoundTripFloat(x);
  // -0.0 compares equal to 0, so its sign is dropped here; the format below would print "-0".
  if (x == 0) return "0";
  return absl::StrFormat("%.0f", x);  // exact digits of a whole double
}

xls::Book OpenXls(std::string_view data) {
  try {
    return xls::Open(data);
  } catch (const xls::ReaderError& e) {
    // The reader's own text goes on nested, for the log.
    const std::string_view what = e.what();
    // Tested before the damage case: an encrypted newer workbook is itself a compound document and
    // would otherwise be reported as damaged or as no workbook.
    if (IsPasswordProtected(data) || what == kEncrypted) {
      std::throw_with_nested(FormatError(std::string(kPasswordProtectedWorkbook)));
    }
    // A newer workbook, named as it is ("Excel xlsx file; not supported").
    if (data.starts_with(kZipSignature))
      throw FormatError(std::string(kNotAWorkbook) + e.what() + ")");
    // A compound document without a workbook inside is another kind of
    // file (a text document, say), not a damaged workbook.
    if ((IsCompoundDocument(data) && what != kNoWorkbookStream) || LooksLikeBiff(data)) {
      std::throw_with_nested(FormatError(std::string(kDamagedWorkbook)));
    }
    std::throw_with_nested(FormatError(std::string(kNotAWorkbookSentence)));
  }
}

std::vector<XlsSheetEntry> ListSheetsXls(std::string_view data) {
  const xls::Book book = OpenXls(data);
  std::vector<XlsSheetEntry> entries;
  for (const xls::Sheet& sheet : book.Sheets()) {
    // The header row is taken off the count: 10 rows list as 9, and a sheet with 0 rows gives 0
    // instead of -1.
    entries.push_back({sheet.Name(), std::max(0, sheet.NRows() - 1), sheet.NCols()});
  }
  return entries;
}

core::RowList ReadXls(std::string_view data, std::string_view sheet_name) {
  const xls::Book book = OpenXls(data);
  if (book.Sheets().empty()) throw FormatError(std::string(kNoWorksheets));
  const xls::Sheet* sheet = nullptr;
  // An empty name means the first sheet; the emptiness check above makes front() valid.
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
      // Caps the names in the message, so a workbook with hundreds of sheets still gives a
      // readable error.
      if (names.size() == kListedSheetNames) break;
      names.push_back(s.Name());
    }
    throw FormatError(absl::StrFormat("This workbook has no sheet called '%s'. It has: %s",
                                      sheet_name, absl::StrJoin(names, ", ")));
  }

  const auto size = static_cast<int64_t>(data.size());
  const int64_t cell_budget = CellBudget(size);
  // Dividing avoids the overflow that rows times columns could cause. With a budget of 100 and 3
  // columns, 100 / 3 is 33, so 33 rows (99 cells) pass and 34 rows (102 cells) fail. The first
  // test also keeps a sheet without columns from dividing by zero. This must precede Reserve,
  // which allocates for the full grid.
  if (sheet->NCols() >= 1 && cell_budget / sheet->NCols() < sheet->NRows()) {
    throw ErrTooManyCells(cell_budget);
  }
  // Only text cells draw on this budget; the other kinds produce short texts whose number the cell
  // budget already bounds.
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
          // Checked before the cell is added, so the text that breaks the budget is not copied
          // into rows.
          if (text_left < 0) throw ParseError(std::string(kTextTooLarge));
          rows.AddCell(cell.text);
          break;
        case xls::kCellNumber:
          rows.AddCell(XlsNumberText(cell.number));
          break;
        case xls::kCellDate:
        case xls::kCellDuration:
          rows.AddCell(XlsDateText(cell.number, book.DateMode(), cell.type == xls::kCellDuration));
          break;
        case xls::kCellBoolean:
          // The literals outlive the rows, so a view of them is enough here and for blank cells;
          // the other texts are temporaries and go through AddCell.
          rows.AddCellView(cell.number != 0 ? "TRUE" : "FALSE");
          break;
        case xls::kCellError:
          // An error cell carries its code in the number field.
          rows.AddCell(XlsErrorText(static_cast<int>(cell.number)));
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
