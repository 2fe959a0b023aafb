// File: files/readers/xls/xls.h
//
// The legacy workbook reader: old spreadsheet workbooks in the BIFF record
// format, versions 2.1 to 8.0, bare or inside a compound document. `Open`
// reads a whole workbook from memory at once (every worksheet, with code
// pages, number formats and dates resolved) and either returns it complete
// or throws a ReaderError whose what() is the reader's message; nothing is
// returned partially. `XLDateAsTuple` turns a date cell's serial number into
// a calendar date and clock time.
//
// Open keeps no shared mutable state: any number of calls may run at once.
//
// Example:
//   ks::files::readers::xls::Book book = ks::files::readers::xls::Open(bytes);
//   for (const ks::files::readers::xls::Sheet& sheet : book.Sheets())
//     for (int r = 0; r < sheet.NRows(); ++r)
//       for (int c = 0; c < sheet.NCols(); ++c) Use(sheet.Cell(r, c));
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "files/readers/xls/reader_error.h"

namespace ks::files::readers::xls {

// Cell kinds.
inline constexpr int kCellEmpty = 0;
inline constexpr int kCellText = 1;
inline constexpr int kCellNumber = 2;
inline constexpr int kCellDate = 3;
inline constexpr int kCellBoolean = 4;
inline constexpr int kCellError = 5;
inline constexpr int kCellDuration = 6;  // a number shown as elapsed time ([h]:mm)

// One cell as callers see it. Text views into the Book that produced it and
// is valid while that Book lives. Number holds the value of a number cell,
// the serial of a date or duration cell, the stored byte of a boolean or error cell (and
// a number stored under a text-kind XF of a BIFF 2 to 4 file); otherwise 0.
struct Cell {
  int type = kCellEmpty;
  std::string_view text;
  double number = 0;
};

class Book;
Book Open(std::string_view data);

// One worksheet: its name, its grid extent and its stored cells.
class Sheet {
 public:
  const std::string& Name() const { return name_; }
  int NRows() const { return nrows_; }
  int NCols() const { return ncols_; }

  // The stored cell at (row, col), or an empty cell anywhere else.
  xls::Cell Cell(int row, int col) const;

 private:
  friend class SheetReader;
  friend class BookState;
  friend Book Open(std::string_view data);

  // A stored cell: `text` indexes the sheet's texts, or the shared string
  // table when kSharedText is set.
  struct Stored {
    double number = 0;
    uint32_t text = 0;
    uint8_t type = kCellEmpty;
  };
  static constexpr uint32_t kSharedText = 0x80000000u;
  static constexpr uint32_t kNoText = 0x7FFFFFFFu;

  std::string name_;
  int nrows_ = 0;
  int ncols_ = 0;
  std::vector<std::vector<Stored>> rows_;
  std::vector<std::string> texts_;
  std::shared_ptr<const std::vector<std::string>> shared_strings_;
};

// An opened workbook.
class Book {
 public:
  // 0: serials count from 1900; 1: from 1904.
  int DateMode() const { return date_mode_; }
  // 20, 21, 30, 40, 45, 50, 70 or 80.
  int BIFFVersion() const { return biff_version_; }
  // The worksheets in workbook order (hidden ones included; charts and
  // macro sheets left out).
  const std::vector<Sheet>& Sheets() const { return sheets_; }
  std::vector<std::string> SheetNames() const;

 private:
  friend Book Open(std::string_view data);
  int date_mode_ = 0;
  int biff_version_ = 0;
  std::vector<Sheet> sheets_;
};

// Reads a whole workbook from the file's complete bytes.
// Throws ReaderError (what() is the reader's message) on any failure.
Book Open(std::string_view data);

// A serial date as calendar date and clock time. On failure `error` holds
// the reader's error and every number is 0.
struct DateTuple {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  std::shared_ptr<const ReaderError> error;
  bool ok() const { return error == nullptr; }
};
DateTuple XLDateAsTuple(double serial, int date_mode);

}  // namespace ks::files::readers::xls
