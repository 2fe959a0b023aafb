#include "files/readers/xls/bridge.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "files/readers/errors.h"
#include "files/readers/xls/xls_builder.h"
#include <gtest/gtest.h>

namespace ks::files::readers {
namespace {

using namespace ks::xls::testing;  // NOLINT: the builder's short names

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

template <typename E, typename F>
std::string ErrorOf(F f) {
  try {
    f();
  } catch (const E& e) {
    return e.what();
  }
  return "no error";
}

TEST(XLSBridge, ListsSheets) {
  std::string ten;
  for (int r = 0; r < 10; ++r) ten += Number(r, 3, 0, r);
  const std::string file = XlsFile(WorkbookStream(
      "", {{"Ten", ten}, {"Hidden", Number(0, 0, 0, 1), 0, 1}, {"Empty", ""}}));
  const auto entries = ListSheetsXLS(file);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "Ten");
  EXPECT_EQ(entries[0].rows, 9);
  EXPECT_EQ(entries[0].columns, 4);
  EXPECT_EQ(entries[1].name, "Hidden");
  EXPECT_EQ(entries[2].rows, 0);
  EXPECT_EQ(entries[2].columns, 0);
  EXPECT_EQ(Rows(ReadXLS(file, "")).substr(0, 7), "|||0\n||");
}

TEST(XLSBridge, CellTexts) {
  const std::string globals = Sst({"hello"}) + Xf8(0) + Xf8(14);
  const std::string records =
      Number(0, 0, 0, 12) + Number(0, 1, 0, 12.5) + Number(0, 2, 0, 0.1) +
      Number(0, 3, 0, 1e-5) + Number(0, 4, 0, 1e16) + Number(0, 5, 0, -0.0) +
      Number(0, 6, 0, 1e20) + Number(1, 0, 1, 45358) + Number(1, 1, 1, 45358.58691) +
      Number(1, 2, 1, 0) + Number(1, 3, 1, 0.5) + BoolErr(2, 0, 0, 1, 0) +
      BoolErr(2, 1, 0, 0, 0) + BoolErr(2, 2, 0, 7, 1) + BoolErr(2, 3, 0, 42, 1) +
      LabelSst(2, 4, 0, 0);
  const std::string file = XlsFile(WorkbookStream(globals, {{"S", records}}));
  EXPECT_EQ(Rows(ReadXLS(file, "S")),
            "12|12.5|0.1|1e-05|10000000000000000|0|100000000000000000000\n"
            "2024-03-07|2024-03-07 14:05:09|0000-00-00|0000-00-00 12:00:00|||\n"
            "TRUE|FALSE|7|42|hello||\n");
}

TEST(XLSBridge, TrimsTrailingBlanks) {
  const std::string records = Number(1, 0, 0, 1) + Number(2, 1, 0, 2) + Label8(3, 4, 0, " ") +
                              Label8(4, 0, 0, "") + Label8(4, 2, 0, "\t");
  const std::string file = XlsFile(WorkbookStream("", {{"S", records}}));
  EXPECT_EQ(Rows(ReadXLS(file, "")), "|\n1|\n|2\n");
}

TEST(XLSBridge, Failures) {
  std::vector<SheetSpec> fifteen;
  for (int i = 0; i < 15; ++i) fifteen.push_back({"S" + std::to_string(i), ""});
  const std::string many = XlsFile(WorkbookStream("", fifteen));
  EXPECT_EQ(ErrorOf<FormatError>([&] { ReadXLS(many, "x"); }),
            "This workbook has no sheet called 'x'. It has: S0, S1, S2, S3, S4, S5, S6, S7, "
            "S8, S9, S10, S11");
  const std::string two = XlsFile(WorkbookStream("", {{"Data", ""}, {"Summary", ""}}));
  EXPECT_EQ(ErrorOf<FormatError>([&] { ReadXLS(two, "data"); }),
            "This workbook has no sheet called 'data'. It has: Data, Summary");
  EXPECT_EQ(ErrorOf<FormatError>([&] { ReadXLS(ZipWith({"xl/workbook.xml"}), ""); }),
            "This does not open as an Excel 97-2003 workbook. If it is newer, it should have a "
            ".xlsx extension. (Excel xlsx file; not supported)");
  EXPECT_EQ(ErrorOf<FormatError>([&] { ListSheetsXLS("junk"); }),
            "This does not open as an Excel 97-2003 workbook. If it is newer, it should have a "
            ".xlsx extension. (Unsupported format, or corrupt file: Expected BOF record; found "
            "b'junk')");
  EXPECT_EQ(ErrorOf<std::runtime_error>([&] { ReadXLS(XlsFile(WorkbookStream("", {})), ""); }),
            "list index out of range");
  const std::string bad_date =
      XlsFile(WorkbookStream(Xf8(0) + Xf8(14), {{"S", Number(0, 0, 1, 30)}}));
  EXPECT_EQ(ErrorOf<xls::ReaderError>([&] { ReadXLS(bad_date, ""); }), "30.0");
  const std::string huge = XlsFile(WorkbookStream("", {{"S", Number(65535, 255, 0, 1)}}));
  EXPECT_EQ(ErrorOf<ParseError>([&] { ReadXLS(huge, ""); }), ErrTooManyCells(4194304).what());
}

TEST(XLSBridge, TextBudget) {
  std::string refs;
  for (int r = 0; r < 2100; ++r) refs += LabelSst(r, 0, 0, 0);
  const std::string file =
      XlsFile(WorkbookStream(Sst({std::string(32767, 'x')}), {{"S", refs}}));
  EXPECT_EQ(ErrorOf<ParseError>([&] { ReadXLS(file, ""); }),
            "This file is too large when unpacked: its values add up to far more than the "
            "file's size. Split it into smaller files.");
}

}  // namespace
}  // namespace ks::files::readers
