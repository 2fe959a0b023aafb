// How the workbook's encoding is settled from its CODEPAGE record, its BIFF
// version and the order of the globals records.
#include <gtest/gtest.h>

#include <string>

#include "files/readers/xls/workbook.h"
#include "files/readers/xls/xls_builder.h"

namespace ks::files::readers::xls {
namespace {

using namespace ks::files::readers::xls::testing;  // NOLINT: the builder's short names

// The globals of `stream` read by a fresh state; its encoding afterwards.
std::string EncodingAfterGlobals(const std::string& stream, int* codepage = nullptr) {
  BookState book(stream, 0);
  book.biff_version = book.GetBOF(0x0005);
  book.ParseGlobals();
  if (codepage != nullptr) *codepage = book.codepage;
  return book.encoding;
}

TEST(WorkbookEncoding, FromCodepageAndVersion) {
  int codepage = 0;
  // BIFF 8 without CODEPAGE: the first derivation takes code page 1200, the
  // next one (here at the end of the globals) names its codec.
  EXPECT_EQ(EncodingAfterGlobals(WorkbookStream("", {{"S", ""}}), &codepage), "utf_16_le");
  EXPECT_EQ(codepage, 1200);
  EXPECT_EQ(EncodingAfterGlobals(Bof8(0x0005, 0x0500) + Eof()), "iso-8859-1");
  EXPECT_EQ(EncodingAfterGlobals(Bof8(0x0005) + Codepage(65001) + Eof(), &codepage), "utf_16_le");
  EXPECT_EQ(codepage, 1200);
  EXPECT_EQ(EncodingAfterGlobals(Bof8(0x0005, 0x0500) + Codepage(10000) + Eof()), "mac_roman");
  EXPECT_EQ(EncodingAfterGlobals(Bof8(0x0005, 0x0500) + Codepage(32769) + Eof()), "cp1252");
  EXPECT_EQ(EncodingAfterGlobals(Bof8(0x0005, 0x0500) + Codepage(1251) + Eof()), "cp1251");
  EXPECT_EQ(OpenAndShow(Bof8(0x0005, 0x0500) + Codepage(65001) + Eof()),
            "error: unknown encoding: unknown_codepage_65001");
}

TEST(WorkbookEncoding, RecordOrderMatters) {
  // A BIFF 5 sheet name read before the CODEPAGE record is Latin-1.
  const std::string late = WorkbookStream("", {{"\xC4", ""}}, 0x0500);
  std::string with_late_codepage =
      late.substr(0, late.find(Eof())) + Codepage(1251) + late.substr(late.find(Eof()));
  // The sheet moved by the CODEPAGE record's 6 bytes: BOUNDSHEET's offset
  // field follows the 20-byte BOF and the record header.
  const uint32_t offset = static_cast<uint8_t>(late[24]) + 6;
  with_late_codepage.replace(24, 4, Le32(offset));
  EXPECT_EQ(OpenAndShow(with_late_codepage), "v=50 d=0\n\u00C4 0x0\n");
}

TEST(WorkbookEncoding, WriteAccess) {
  // BIFF 8: a name that does not decode is tried again without the
  // surrounding blanks; when that fails too the workbook does not open.
  const std::string retry_fails = Rec(0x005C, Le16(1) + "\x01" + std::string("\x00\xDC", 2));
  EXPECT_EQ(OpenAndShow(WorkbookStream(retry_fails, {})),
            "error: 'utf-16-le' codec can't decode bytes in position 0-1: illegal encoding");
  // BIFF 5: a name read before the encoding is known waits for it.
  const std::string waiting = Rec(0x005C, std::string("\x02\x81\x82", 3)) + Codepage(1252);
  EXPECT_EQ(OpenAndShow(WorkbookStream(waiting, {}, 0x0500)),
            "error: 'charmap' codec can't decode byte 0x81 in position 0: character maps to "
            "<undefined>");
}

}  // namespace
}  // namespace ks::files::readers::xls
