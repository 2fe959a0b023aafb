/*
 * Builds small workbooks in memory and checks what a user gets from them: the sheet list, the
 * cells as text, or the message explaining a failure. The builder's record helpers are joined into
 * a globals part and sheet parts, WorkbookStream lays them out as one record stream, and XlsFile
 * wraps that in a compound document. The bytes then go through ListSheetsXls or ReadXls, and the
 * outcome is reduced to one string, by Rows for cells and by ErrorOf for messages. Several
 * expectations are the exact wording shown to users, so a change of wording has to be made here
 * too.
 */
#include "files/readers/xls/bridge.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "base/errors.h"
#include "files/readers/errors.h"
#include "files/readers/workbook_problems.h"
#include "files/readers/xls/xls_builder.h"
#include "support/error_text.h"

namespace ks::files::readers {
namespace {

using namespace ks::files::readers::xls::testing;  // NOLINT: the builder's short names

// Puts a bar between cells and a newline after each row, so a row of n cells shows n-1 bars and
// empty cells at the end of a row stay visible. A row with no cells and a row with one empty cell
// both give a bare newline.
std::string Rows(const core::RowList& rows) {
  std::string out;
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t c = 0; c < rows[r].size(); ++c) {
      if (c) out += "|";
      out += std::string(rows[r][c]);
    }
    out += "\n";
  }
  return out;
}

using ::ks::testing::ErrorOf;

TEST(XlsBridge, ListsSheets) {
  std::string ten;
  for (int r = 0; r < 10; ++r) ten += Number(r, 3, 0, r);
  const std::string file = XlsFile(
      WorkbookStream("", {{"Ten", ten}, {"Hidden", Number(0, 0, 0, 1), 0, 1}, {"Empty", ""}}));
  const auto entries = ListSheetsXls(file);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "Ten");
  // The row count leaves out one row, so ten filled rows give 9, while a sheet without cells gives
  // 0 and not -1. Columns count from column 0: the only filled column is index 3, which gives 4.
  EXPECT_EQ(entries[0].rows, 9);
  EXPECT_EQ(entries[0].columns, 4);
  EXPECT_EQ(entries[1].name, "Hidden");
  EXPECT_EQ(entries[2].rows, 0);
  EXPECT_EQ(entries[2].columns, 0);
  // The first value sits in column 3, so the first row is three empty cells and a 0. That is five
  // characters with the newline, and two bars of the next row make up the seven compared.
  EXPECT_EQ(Rows(ReadXls(file, "")).substr(0, 7), "|||0\n||");
}

TEST(XlsBridge, CellTexts) {
  // Cells name an XF by its position here: XF 0 has the general format 0 and XF 1 the built-in
  // date format 14.
  const std::string globals = Sst({"hello"}) + Xf8(0) + Xf8(14);
  // In row 1 the whole serial 45358 gives a bare date. The fraction .58691 is about 50709 seconds,
  // or 14:05:09, and serials below 1 give a time alone. The last BoolErr argument tells an error
  // code (1) from a boolean (0).
  const std::string records =
      Number(0, 0, 0, 12) + Number(0, 1, 0, 12.5) + Number(0, 2, 0, 0.1) + Number(0, 3, 0, 1e-5) +
      Number(0, 4, 0, 1e16) + Number(0, 5, 0, -0.0) + Number(0, 6, 0, 1e20) +
      Number(1, 0, 1, 45358) + Number(1, 1, 1, 45358.58691) + Number(1, 2, 1, 0) +
      Number(1, 3, 1, 0.5) + BoolErr(2, 0, 0, 1, 0) + BoolErr(2, 1, 0, 0, 0) +
      BoolErr(2, 2, 0, 7, 1) + BoolErr(2, 3, 0, 42, 1) + LabelSst(2, 4, 0, 0);
  const std::string file = XlsFile(WorkbookStream(globals, {{"S", records}}));
  // Rows are padded to the widest one. Row 0 has seven cells, so row 1 with four values ends in
  // three empty cells and row 2 with five ends in two.
  EXPECT_EQ(Rows(ReadXls(file, "S")),
            "12|12.5|0.1|1e-05|10000000000000000|0|100000000000000000000\n"
            "2024-03-07|2024-03-07 14:05:09|00:00:00|12:00:00|||\n"
            "TRUE|FALSE|#DIV/0!|#N/A|hello||\n");
}

TEST(XlsBridge, ErrorCellsReadAsTheirTexts) {
  // The last entry, 0x63, gives the same text as 0x2A, which pins the text for a code outside the
  // named ones.
  const struct {
    int code;
    std::string_view text;
  } cases[] = {{0x00, "#NULL!"}, {0x07, "#DIV/0!"},       {0x0F, "#VALUE!"},
               {0x17, "#REF!"},  {0x1D, "#NAME?"},        {0x24, "#NUM!"},
               {0x2A, "#N/A"},   {0x2B, "#GETTING_DATA"}, {0x63, "#N/A"}};
  for (const auto& c : cases) EXPECT_EQ(XlsErrorText(c.code), c.text) << c.code;
  // A column of errors under a header stays text, never numbers to add up.
  const std::string records = Label8(0, 0, 0, "total") + BoolErr(1, 0, 0, 0x2A, 1) +
                              BoolErr(2, 0, 0, 0x07, 1) + BoolErr(3, 0, 0, 0x17, 1);
  EXPECT_EQ(Rows(ReadXls(XlsFile(WorkbookStream("", {{"S", records}})), "")),
            "total\n#N/A\n#DIV/0!\n#REF!\n");
}

TEST(XlsBridge, EarlyAndOddDateSerialsReadWithoutFailing) {
  // The 1900 dates fit a count from 1899-12-30 with one day added for serials from 1 to below 60.
  // So 59 gives 28 February as 59+1, 60 gives the same day without the addition, and -1 gives
  // 1899-12-29. Mode 1 counts from 1904-01-01. A serial too large for a date gives #VALUE! and
  // does not throw.
  const struct {
    double serial;
    int date_mode;
    bool duration;
    std::string_view text;
  } cases[] = {
      {1, 0, false, "1900-01-01"},       {1.5, 0, false, "1900-01-01 12:00:00"},
      {59, 0, false, "1900-02-28"},      {60, 0, false, "1900-02-28"},
      {61, 0, false, "1900-03-01"},      {0.75, 0, false, "18:00:00"},
      {0, 1, false, "00:00:00"},         {1, 1, false, "1904-01-02"},
      {-1, 0, false, "1899-12-29"},      {1e9, 0, false, "#VALUE!"},
      {1.5, 0, true, "1 day, 12:00:00"}, {0.25, 0, true, "6:00:00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(XlsDateText(c.serial, c.date_mode, c.duration), c.text)
        << c.serial << " mode " << c.date_mode;
  }
  // In a workbook: a date format and an elapsed-time format, built in and custom.
  const std::string globals = Format8(170, "[h]:mm") + Xf8(0) + Xf8(14) + Xf8(46) + Xf8(170);
  // XF 1 is format 14, XF 2 is format 46 and XF 3 is the custom format 170, so the same 1.5 reads
  // as a date and time through XF 1 but as elapsed time through XFs 2 and 3.
  const std::string records = Number(0, 0, 1, 1) + Number(0, 1, 1, 1.5) + Number(0, 2, 2, 1.5) +
                              Number(0, 3, 3, 1.5) + Number(0, 4, 1, 45358);
  EXPECT_EQ(Rows(ReadXls(XlsFile(WorkbookStream(globals, {{"S", records}})), "")),
            "1900-01-01|1900-01-01 12:00:00|1 day, 12:00:00|1 day, 12:00:00|2024-03-07\n");
}

TEST(XlsBridge, TrimsTrailingBlanks) {
  // Blank text alone does not keep a row or column: rows 3 and 4 and columns 2 to 4 go. Row 0 is
  // empty too but stays, because rows with values follow it.
  const std::string records = Number(1, 0, 0, 1) + Number(2, 1, 0, 2) + Label8(3, 4, 0, " ") +
                              Label8(4, 0, 0, "") + Label8(4, 2, 0, "\t");
  const std::string file = XlsFile(WorkbookStream("", {{"S", records}}));
  EXPECT_EQ(Rows(ReadXls(file, "")), "|\n1|\n|2\n");
}

TEST(XlsBridge, Failures) {
  std::vector<SheetSpec> fifteen;
  for (int i = 0; i < 15; ++i) fifteen.push_back({"S" + std::to_string(i), ""});
  const std::string many = XlsFile(WorkbookStream("", fifteen));
  // The message lists only the first twelve of the fifteen names, S0 to S11.
  EXPECT_EQ(ErrorOf<FormatError>([&] { ReadXls(many, "x"); }),
            "This workbook has no sheet called 'x'. It has: S0, S1, S2, S3, S4, S5, S6, S7, "
            "S8, S9, S10, S11");
  const std::string two = XlsFile(WorkbookStream("", {{"Data", ""}, {"Summary", ""}}));
  // Sheet names are matched with case, so 'data' does not find 'Data'.
  EXPECT_EQ(ErrorOf<FormatError>([&] { ReadXls(two, "data"); }),
            "This workbook has no sheet called 'data'. It has: Data, Summary");
  EXPECT_EQ(ErrorOf<FormatError>([&] { ReadXls(ZipWith({"xl/workbook.xml"}), ""); }),
            "This does not open as an Excel 97-2003 workbook. If it is newer, it should have a "
            ".xlsx extension. (Excel xlsx file; not supported)");
  EXPECT_EQ(ErrorOf<FormatError>([&] { ListSheetsXls("junk"); }),
            "This does not open as an Excel 97-2003 workbook. If it is newer, it should have a "
            ".xlsx extension.");
  EXPECT_EQ(ErrorOf<FormatError>([&] { ReadXls(XlsFile(WorkbookStream("", {})), ""); }),
            kNoWorksheets);
  // One cell in the last row and column spans 65536 x 256 = 16777216 cells, over the limit of
  // 4194304. The extent counts, not the number of filled cells.
  const std::string huge = XlsFile(WorkbookStream("", {{"S", Number(65535, 255, 0, 1)}}));
  EXPECT_EQ(ErrorOf<ParseError>([&] { ReadXls(huge, ""); }), ErrTooManyCells(4194304).what());
}

TEST(XlsBridge, UnreadableWorkbooksAreExplainedToTheUser) {
  const std::string sound = XlsFile(WorkbookStream("", {{"S", Number(0, 0, 0, 1)}}));
  // A legacy workbook with a password: its globals hold a FILEPASS record.
  const std::string encrypted = XlsFile(
      WorkbookStream(Rec(0x002F, std::string("\x01\x00\x01\x00\x01\x00", 6) + std::string(48, 'k')),
                     {{"S", Number(0, 0, 0, 1)}}));
  // A newer workbook with a password is a compound document holding the
  // encrypted package.
  const std::string protected_xlsx = BuildCfb({{"EncryptionInfo", std::string(200, 'i')},
                                               {"EncryptedPackage", std::string(5000, 'p')}})
                                         .bytes;
  // Damage inside the container or the record stream.
  Cfb broken_table = BuildCfb({{"Workbook", WorkbookStream("", {{"S", Number(0, 0, 0, 1)}})}});
  // Offset 116 of a directory entry holds the stream's first sector. A negative id names no
  // sector, so the stream cannot be found.
  broken_table.Put32(broken_table.DirEntry(1) + 116, -8);
  // Removing 700 bytes takes away more than one 512-byte sector.
  const std::string cut_short = sound.substr(0, sound.size() - 700);
  const struct {
    std::string_view name;
    std::string data;
    std::string_view message;
  } cases[] = {
      {"encrypted legacy", encrypted, kPasswordProtectedWorkbook},
      {"encrypted newer", protected_xlsx, kPasswordProtectedWorkbook},
      {"broken directory", broken_table.bytes, kDamagedWorkbook},
      {"cut short", cut_short, kDamagedWorkbook},
      {"bare stream cut short", WorkbookStream("", {{"S", Number(0, 0, 0, 1)}}).substr(0, 30),
       kDamagedWorkbook},
      {"another document", BuildCfb({{"WordDocument", std::string(5000, 'w')}}).bytes,
       "This does not open as an Excel 97-2003 workbook. If it is newer, it should have a .xlsx "
       "extension."},
  };
  for (const auto& c : cases) {
    // The exception itself is needed here, because both its own text and the root message inside
    // it are compared.
    try {
      ReadXls(c.data, "");
      ADD_FAILURE() << c.name << ": read";
    } catch (const FormatError& e) {
      EXPECT_EQ(e.what(), c.message) << c.name;
      // The reader's own text is kept inside, for the log.
      EXPECT_NE(ks::RootMessage(e), e.what()) << c.name;
    }
  }
}

TEST(XlsBridge, TextBudget) {
  std::string refs;
  // All 2100 cells share one stored string of 32767 characters, so a small file unpacks to
  // 68810700 characters. The budget therefore has to count the text of each cell, not the size of
  // the string table.
  for (int r = 0; r < 2100; ++r) refs += LabelSst(r, 0, 0, 0);
  const std::string file = XlsFile(WorkbookStream(Sst({std::string(32767, 'x')}), {{"S", refs}}));
  EXPECT_EQ(ErrorOf<ParseError>([&] { ReadXls(file, ""); }),
            "This file is too large when unpacked: its values add up to far more than the "
            "file's size. Split it into smaller files.");
}

}  // namespace
}  // namespace ks::files::readers
