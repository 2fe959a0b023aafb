// Worksheet records: cells, number formats and XFs, formula results, the
// BIFF 2 XF rule, and the records beside the cells (links, notes, objects).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/readers/xls/workbook.h"
#include "files/readers/xls/xls.h"
#include "files/readers/xls/xls_builder.h"

namespace ks::files::readers::xls {
namespace {

using namespace ks::files::readers::xls::testing;  // NOLINT: the builder's short names

// One BIFF 8 sheet "S" with these globals and records.
std::string Show8(const std::string& records, const std::string& globals = "") {
  return OpenAndShow(WorkbookStream(globals, {{"S", records}}));
}
// Passing 0x0500 builds a pre-BIFF 8 workbook, so results begin with "v=50" where Show8 gives
// "v=80".
std::string Show5(const std::string& records, const std::string& globals = "") {
  return OpenAndShow(WorkbookStream(globals, {{"S", records}}, 0x0500));
}

TEST(Sheet, CellsAndExtent) {
  struct Case {
    std::string name;
    std::string records;
    std::string want;
  };
  // The size line gives the highest used row and column plus one, so cells at 5,0 and 1,7 make
  // 6x8, and the later of two cells at one position wins. Blank cells add nothing to the extent,
  // and neither do cells inside a nested BOF to EOF pair. In an RK, bit 0 means divide by 100 and
  // bit 1 means a signed integer in the upper 30 bits: 0x134B is 4939, shifted right by two is
  // 1234, and bit 0 makes it 12.34.
  const std::vector<Case> cases = {
      {"out of order, replaced",
       Number(5, 0, 0, 1) + Number(1, 7, 0, 2) + Number(1, 0, 0, 3) + Number(1, 0, 0, 4),
       "S 6x8\n1,0 n:4\n1,7 n:2\n5,0 n:1\n"},
      {"column 256", Number(0, 256, 0, 1), "error: "},
      {"row 65535", Number(65535, 0, 0, 1), "S 65536x1\n65535,0 n:1\n"},
      {"blank cells only",
       Rec(0x0201, Le16(0) + Le16(0) + Le16(0)) +
           Rec(0x00BE, Le16(0) + Le16(0) + Le16(0) + Le16(1)),
       "S 0x0\n"},
      {"MULRK",
       Rec(0x00BD, Le16(3) + Le16(2) + Le16(0) + Le32(0x3FF00000) + Le16(0) + Le32((5u << 2) | 2) +
                       Le16(0) + Le32((7u << 2) | 3) + Le16(4)),
       "S 4x5\n3,2 n:1\n3,3 n:5\n3,4 n:0.07\n"},
      {"RK forms",
       Rk(0, 0, 0, 0x0000134B) + Rk(0, 1, 0, 0x3FF00000) + Rk(0, 2, 0, 0x3FF00001) +
           Rk(0, 3, 0, 0xFFFFFFFE),
       "S 1x4\n0,0 n:12.34\n0,1 n:1\n0,2 n:0.01\n0,3 n:-1\n"},
      {"RK without its field", Rec(0x027E, Le16(0) + Le16(0) + Le16(0)),
       "error: index out of range"},
      {"short NUMBER", Rec(0x0203, std::string(13, '\0')),
       "error: unpack requires a buffer of 14 bytes"},
      {"LABELSST -1 and beyond", LabelSst(0, 0, 0, -1), "S 1x1\n0,0 t:b\n"},
      {"LABELSST past the table", LabelSst(0, 0, 0, 2), "error: list index out of range"},
      {"BOOLERR", BoolErr(0, 0, 0, 1, 0) + BoolErr(0, 1, 0, 7, 1), "S 1x2\n0,0 b:1\n0,1 e:7\n"},
      {"BOOLERR flag 2", BoolErr(0, 0, 0, 1, 2), "error: tuple index out of range"},
      {"XF without cell kind", Number(0, 0, 17, 1), "error: 17"},
      {"embedded chart skipped",
       Number(0, 0, 0, 1) + Bof8(0x0020) + Number(9, 9, 0, 9) + Eof() + Number(1, 0, 0, 2),
       "S 2x1\n0,0 n:1\n1,0 n:2\n"},
      {"LABEL and RSTRING",
       Label8(0, 0, 0, "plain") +
           Rec(0x00D6, Le16(0) + Le16(1) + Le16(0) + Uni("rich") + Le16(1) + Le32(0)),
       "S 1x2\n0,0 t:plain\n0,1 t:rich\n"},
      {"RSTRING with trailing bytes",
       Rec(0x00D6, Le16(0) + Le16(1) + Le16(0) + Uni("rich") + Le16(0) + "x"), "error: "},
      {"LABELRANGES", Rec(0x015F, Le16(1) + std::string(8, '\0') + Le16(0)), "S 0x0\n"},
      {"LABELRANGES too long", Rec(0x015F, Le16(0) + Le16(0) + "z"), "error: "},
      {"SCL wrong size", Rec(0x00A0, "abc"), "error: unpack requires a buffer of 4 bytes"},
      {"late DIMENSIONS keeps cells", Number(2, 2, 0, 1) + Dimensions8() + Number(0, 0, 0, 2),
       "S 3x3\n0,0 n:2\n2,2 n:1\n"},
  };
  // Two strings make index 2 the first one past the end, while index -1 counts from the back and
  // yields "b".
  const std::string sst = Sst({"a", "b"});
  for (const auto& c : cases) {
    const std::string got = Show8(c.records, sst);
    // Expected errors stand alone, since a failed read shows no version line; rfind with position
    // 0 is a prefix test. Other cases leave out the shared header, which is added here.
    const std::string want = c.want.rfind("error", 0) == 0 ? c.want : "v=80 d=0\n" + c.want;
    EXPECT_EQ(got, want) << c.name;
  }
}

// Many sheet entries that point at the same few far-off cells would make a
// small file take gigabytes; the stored rows and cells are capped by the
// file's size.
TEST(Sheet, CellStorageBudget) {
  // Builds one worksheet that all the sheet entries share, so the file grows by 13 bytes per entry
  // while the cells to store grow by a whole sheet.
  auto workbook = [](int entries) {
    // This is the offset of the worksheet's BOF and must match the bytes written below: 20 for the
    // globals BOF, 13 per sheet entry and 4 for EOF. With 1000 entries it is 13024. Changing the
    // sheet name or the entry layout changes the 13.
    const size_t head = 20 + static_cast<size_t>(entries) * 13 + 4;
    std::string out = Bof8(0x0005);
    for (int i = 0; i < entries; ++i) {
      out += Rec(0x0085, Le32(static_cast<uint32_t>(head)) + std::string(2, '\0') + Uni("S", 1));
    }
    out += Eof() + Bof8(0x0010);
    // Column 255 is the last that BIFF 8 allows, so a row stored out to its last cell takes 256
    // places. Eight rows make 2048 places per sheet, and 2048 entries would make over four million
    // from a file of about 26 KB.
    for (int r = 0; r < 8; ++r) out += Number(r, 255, 0, 1);
    return out + Eof();
  };
  EXPECT_EQ(OpenAndShow(workbook(2048)), "error: too many cells for a workbook of this size");
  // The smaller file must still open, with one sheet per entry even though the entries share an
  // offset. Together the two checks bracket the cap without fixing its exact value.
  EXPECT_EQ(Open(workbook(1000)).Sheets().size(), 1000u);
}

// Before BIFF 8 a sheet has 16384 rows, so index 16383 is the last valid one; the same reader
// accepts row 65535 in BIFF 8.
TEST(Sheet, RowLimitBeforeBiff8) {
  EXPECT_EQ(Show5(Number(16384, 0, 0, 1)), "error: ");
  EXPECT_EQ(Show5(Number(16383, 0, 0, 1)), "v=50 d=0\nS 16384x1\n16383,0 n:1\n");
}

TEST(IsDateFormatString, Table) {
  struct Case {
    std::string text;
    bool want;
  };
  // Letters count as date parts only outside quotes, brackets and backslash escapes: the d in
  // [Red] and in \d0.0 must not make a date. Bracketed elapsed time such as [h] still counts, even
  // with the bracket left open. Digits do not rule a date out by themselves, as mm:ss.0 is one,
  // but a single date letter beside a single digit, as in d0, is not enough.
  const Case cases[] = {
      {"d/m/yyyy", true},
      {"yyyy-mm-dd", true},
      {"[h]:mm:ss", true},
      {"mm:ss.0", true},
      {"#,##0.00", false},
      {"0.00E+00", false},
      {"[Red]0.00", false},
      {"[$-409]mmm d, yyyy", true},
      {"h \"o'clock\"", true},
      {"\"Total\"0", false},
      {"General", false},
      {"@", false},
      {"d0", false},
      {"", false},
      {"[h", true},
      {"\\d0.0", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsDateFormatString(c.text), c.want) << c.text;
}

TEST(IsDurationFormatString, Table) {
  // A duration needs h, m or s in brackets, in either case, within the first section. Plain h:mm
  // is a time of day, and 0;[h]:mm fails because its bracket comes after the semicolon.
  const struct {
    std::string_view text;
    bool want;
  } cases[] = {
      {"[h]:mm:ss", true}, {"[HH]:mm", true},     {"[mm]:ss", true}, {"[s]", true},
      {"h:mm", false},     {"yyyy-mm-dd", false}, {"[Red]0", false}, {"0;[h]:mm", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsDurationFormatString(c.text), c.want) << c.text;
  // Cells under an elapsed-time format are durations, built in or custom.
  EXPECT_EQ(OpenAndShow(XlsFile(WorkbookStream(
                Format8(170, "[h]:mm") + Xf8(46) + Xf8(170) + Xf8(14),
                {{"S", Number(0, 0, 0, 1.5) + Number(0, 1, 1, 1.5) + Number(0, 2, 2, 1.5)}}))),
            "v=80 d=0\nS 1x3\n0,0 u:1.5\n0,1 u:1.5\n0,2 d:1.5\n");
}

TEST(Sheet, FormatsAndXFs) {
  struct Case {
    std::string name;
    std::string globals;
    std::string want;
  };
  // Record order matters: an XF takes its format as known when the XF is read. A FORMAT that comes
  // first can override built-in 14, while one that follows its XF comes too late, and the cell
  // stays a plain number.
  const std::vector<Case> cases = {
      {"built-in 14 is a date", Xf8(0) + Xf8(14), "0,0 d:43831"},
      {"FORMAT 14 as 0.00 read first", Format8(14, "0.00") + Xf8(0) + Xf8(14), "0,0 n:43831"},
      {"XF before its FORMAT", Xf8(0) + Xf8(200) + Format8(200, "yyyy"), "0,0 n:43831"},
      {"custom date FORMAT", Format8(164, "dd/mm/yy hh:mm") + Xf8(0) + Xf8(164), "0,0 d:43831"},
      {"short XF", Rec(0x00E0, std::string(19, '\0')),
       "error: unpack requires a buffer of 20 bytes"},
      {"short FORMAT", Rec(0x041E, "x"), "error: unpack requires a buffer of 2 bytes"},
  };
  for (const auto& c : cases) {
    // The cell uses XF index 1, so the globals of each successful case define two XFs and the
    // second is the one under test. In the 1900 date system 43831 is 1 January 2020, but the
    // output keeps the serial number and marks a date only by its kind letter.
    const std::string got = Show8(Number(0, 0, 1, 43831), c.globals);
    const std::string want =
        c.want.rfind("error", 0) == 0 ? c.want : "v=80 d=0\nS 1x1\n" + c.want + "\n";
    EXPECT_EQ(got, want) << c.name;
  }
}

TEST(Sheet, FormulaResults) {
  // An 8-byte formula result ending in these two bytes is not a floating-point number but a tagged
  // value.
  const std::string ff = "\xFF\xFF";
  auto special = [&](int type, int value) {
    // Byte 0 holds the result type and byte 2 its value. Type 0 is text held in a later STRING
    // record, 1 a boolean, 2 an error code and 3 empty text. The brace list keeps the zero bytes,
    // which a string literal without a length would cut short.
    return std::string{static_cast<char>(type), 0, static_cast<char>(value), 0, 0, 0} + ff;
  };
  struct Case {
    std::string name;
    std::string records;
    std::string want;
  };
  // Text results make the reader look ahead: one SHRFMLA or ARRAY may come first, but then a
  // STRING must follow. The declared length counts characters, not bytes. Ten characters arrive as
  // six 8-bit ones, then a CONTINUE whose own flags byte switches to 16-bit, so its 8 bytes add
  // four. Ten bytes there would add five and give 11, which is an error.
  const std::vector<Case> cases = {
      {"number with a date XF", FormulaNumber(0, 0, 1, 43831), "S 1x1\n0,0 d:43831"},
      {"boolean", Formula(0, 0, 0, special(1, 1)), "S 1x1\n0,0 b:1"},
      {"error", Formula(0, 0, 0, special(2, 7)), "S 1x1\n0,0 e:7"},
      {"empty text", Formula(0, 0, 0, special(3, 0)), "S 1x1\n0,0 t:"},
      {"text after SHRFMLA",
       Formula(0, 0, 0, special(0, 0)) + Rec(0x04BC, std::string(10, '\0')) +
           StringRec(Le16(2) + std::string(1, '\0') + "hi"),
       "S 1x1\n0,0 t:hi"},
      {"text across CONTINUE",
       Formula(0, 0, 0, special(0, 0)) + StringRec(Le16(10) + std::string(1, '\0') + "abcdef") +
           Rec(0x003C, "\x01" + std::string("g\0h\0i\0j\0", 8)),
       "S 1x1\n0,0 t:abcdefghij"},
      {"text longer than its count",
       Formula(0, 0, 0, special(0, 0)) + StringRec(Le16(10) + std::string(1, '\0') + "abcdef") +
           Rec(0x003C, "\x01" + std::string("g\0h\0i\0j\0k\0", 10)),
       "error: STRING/CONTINUE: expected 10 chars, found 11"},
      {"text without CONTINUE",
       Formula(0, 0, 0, special(0, 0)) + StringRec(Le16(10) + std::string(1, '\0') + "abc") +
           Number(1, 1, 0, 1),
       "error: Expected CONTINUE record; found record-type 0x0203"},
      {"NUMBER where STRING belongs", Formula(0, 0, 0, special(0, 0)) + Number(1, 1, 0, 1),
       "error: Expected SHRFMLA, ARRAY, TABLEOP* or STRING record; found 0x0203"},
      {"NUMBER after ARRAY",
       Formula(0, 0, 0, special(0, 0)) + Rec(0x0221, std::string(14, '\0')) + Number(1, 1, 0, 1),
       "error: Expected STRING record; found 0x0203"},
      {"unknown result type", Formula(0, 0, 0, special(9, 0)),
       "error: unexpected special case (0x09) in FORMULA"},
      {"short FORMULA", Rec(0x0006, std::string(15, '\0')),
       "error: unpack requires a buffer of 16 bytes"},
  };
  for (const auto& c : cases) {
    // XF 1 is a date format, so a numeric formula result takes its kind from the XF just as a
    // NUMBER cell does.
    const std::string got = Show8(c.records, Xf8(0) + Xf8(14));
    const std::string want = c.want.rfind("error", 0) == 0 ? c.want : "v=80 d=0\n" + c.want + "\n";
    EXPECT_EQ(got, want) << c.name;
  }
}

std::string Biff2(const std::string& records) {
  // The stream is a bare worksheet with no globals before it, so the reader names the sheet "Sheet
  // 1" and takes formats, code page and date mode from the sheet's own records.
  return OpenAndShow(BofOld(0x0009, 0x0010) + records + Eof());
}
std::string Cell2(uint16_t opcode, int row, int col, std::string attrs, std::string value) {
  // The attributes must be 3 bytes, placed between the position and the value. The low six bits of
  // the first are the XF index and those of the second the format index.
  return Rec(opcode, Le16(row) + Le16(col) + attrs + value);
}

TEST(Sheet, Biff2Records) {
  const std::string zero(3, '\0');
  // The explicit length keeps the zero bytes; the middle byte selects format 1, the second FORMAT
  // record of the case that uses it.
  const std::string date_attrs("\x00\x01\x00", 3);
  struct Case {
    std::string name;
    std::string records;
    std::string want;
  };
  // The reader starts at version 2.0 and moves to 2.1 when it meets a record such as XF or
  // DATEMODE. In 2.0 there are no XF records, so an XF is made from the attribute bytes and a
  // nonzero XF index is an error. In 2.1 index 63 (0x3F) means that the real index is in the
  // preceding IXFE; here that is 1, which needs two XF records.
  const std::vector<Case> cases = {
      {"BIFF 2.0 makes XFs from attribute bytes",
       Rec(0x001E, std::string("\x01"
                               "0",
                               2)) +
           Rec(0x001E, std::string("\x08"
                                   "yyyy-m-d",
                                   9)) +
           Cell2(0x0003, 0, 0, date_attrs, F64(43831)) + Cell2(0x0003, 0, 1, zero, F64(1)) +
           Cell2(0x0003, 1, 0, date_attrs, F64(43832)),
       "v=20 d=0\nSheet 1 2x2\n0,0 d:43831\n0,1 n:1\n1,0 d:43832\n"},
      {"BIFF 2.0 cell with an XF number",
       Cell2(0x0003, 0, 0, std::string("\x01\x00\x00", 3), F64(1)), "error: "},
      {"BIFF 2.1 IXFE",
       Rec(0x0043, std::string(4, '\0')) + Rec(0x0043, std::string(4, '\0')) +
           Rec(0x0044, Le16(1)) + Cell2(0x0002, 0, 0, std::string("\x3F\x00\x00", 3), Le16(5)),
       "v=21 d=0\nSheet 1 1x1\n0,0 n:5\n"},
      {"BIFF 2.1 XF 63 without IXFE",
       Rec(0x0043, std::string(4, '\0')) +
           Cell2(0x0002, 0, 0, std::string("\x3F\x00\x00", 3), Le16(5)),
       "error: BIFF2 cell record has XF index 63 but no preceding IXFE record."},
      {"BIFF 2.1 XF of 5 bytes", Rec(0x0043, std::string(5, '\0')),
       "error: unpack requires a buffer of 4 bytes"},
      {"encrypted", Rec(0x002F, std::string(4, '\0')), "error: Workbook is encrypted"},
      {"INTEGER of 8 bytes", Rec(0x0002, std::string(8, '\0')),
       "error: unpack requires a buffer of 9 bytes"},
      {"BOOLERR flag 3", Cell2(0x0005, 0, 0, zero, std::string("\x01\x03", 2)),
       "error: tuple index out of range"},
      {"date mode in the sheet", Datemode(1), "v=21 d=1\nSheet 1 0x0\n"},
      {"code page and label",
       Codepage(1251) + Cell2(0x0004, 0, 0, zero, std::string("\x01\xC4", 2)),
       "v=20 d=0\nSheet 1 1x1\n0,0 t:\u0414\n"},
      {"BIFF 2 formula", Rec(0x0006, Le16(0) + Le16(0) + zero + F64(2.5) + std::string(2, '\0')),
       "v=20 d=0\nSheet 1 1x1\n0,0 n:2.5\n"},
      {"BIFF 2 WINDOW2 short", Rec(0x003E, std::string(9, '\0')),
       "error: unpack requires a buffer of 5 bytes"},
  };
  // These expectations include the version line, because the version differs between cases.
  for (const auto& c : cases) EXPECT_EQ(Biff2(c.records), c.want) << c.name;
}

// The lengths of 16 are required since both values contain zero bytes. kGuid must open the link
// data and kUrl introduces a URL; they differ only in the first byte.
const std::string kGuid("\xD0\xC9\xEA\x79\xF9\xBA\xCE\x11\x8C\x82\x00\xAA\x00\x4B\xA9\x0B", 16);
const std::string kUrl("\xE0\xC9\xEA\x79\xF9\xBA\xCE\x11\x8C\x82\x00\xAA\x00\x4B\xA9\x0B", 16);

// Appends a zero high byte to each character, which gives valid UTF-16LE for ASCII input only.
std::string Utf16(std::string_view ascii) {
  std::string out;
  for (char c : ascii) out += std::string{c, 0};
  return out;
}

std::string Hlink(uint32_t url_bytes_extra, std::string_view url = "http://x") {
  const std::string text = Utf16(url) + std::string(2, '\0');
  // The extra bytes are both declared and written, so the record stays consistent and only the
  // size rule is tested. The reader accepts the characters plus 2 or plus 26 bytes, so an extra of
  // 0 or 24 passes and an extra of 2 fails.
  return Rec(0x01B8, Le16(0) + Le16(0) + Le16(0) + Le16(0) + kGuid + Le32(2) + Le32(0x03) + kUrl +
                         Le32(static_cast<uint32_t>(text.size() + url_bytes_extra)) + text +
                         std::string(url_bytes_extra, '\0'));
}

TEST(Sheet, LinksNotesAndObjects) {
  const std::string cell = Number(0, 0, 0, 1);
  // The first subrecord declares 18 bytes: object type 25, id 1, a zero word and 12 filler bytes.
  // The closing pair of zero words ends the list, and nothing may follow it.
  const std::string obj =
      Rec(0x005D, Le16(0x15) + Le16(18) + Le16(25) + Le16(1) + Le16(0) + std::string(12, '\0') +
                      Le16(0x0D) + Le16(22) + std::string(22, '\0') + Le16(0) + Le16(0));
  // TXO declares 5 characters and 16 bytes of formatting runs. Each part travels in a CONTINUE of
  // its own, and the text part starts with a flags byte.
  const std::string txo = Rec(0x01B6, std::string(10, '\0') + Le16(5) + Le16(16) + Le16(0)) +
                          Rec(0x003C, std::string(1, '\0') + "hello") +
                          Rec(0x003C, std::string(16, '\0'));
  // The note names object id 1, the id given in the OBJ above, and ends in one spare byte, which
  // is accepted; two are not.
  const std::string note = Rec(0x001C, Le16(0) + Le16(0) + Le16(0) + Le16(1) + Uni("me") + "x");
  struct Case {
    std::string name;
    std::string records;
    bool ok;
    // An empty default matches failures that carry no message, which show as "error: " alone.
    std::string error = "";
  };
  const std::vector<Case> cases = {
      {"comment", obj + txo + note, true},
      {"TXO before any OBJ", txo, true},
      {"URL moniker +2", Hlink(0), true},
      {"URL moniker +26", Hlink(24), true},
      {"URL moniker +4", Hlink(2), false},
      {"HLINK parts beyond the record",
       Rec(0x01B8, Le16(0) + Le16(0) + Le16(0) + Le16(0) + kGuid + Le32(2) + Le32(0x14) +
                       Le32(100) + "abcd"),
       false, "Bug or corrupt file, send copy of input file for debugging"},
      {"HLINK with a wrong GUID", Rec(0x01B8, std::string(32, '\0')), false},
      {"QUICKTIP without HLINK", Rec(0x0800, Le16(0x0800) + std::string(8, '\0') + Le16(0)), false},
      {"QUICKTIP after HLINK",
       Hlink(0) + Rec(0x0800, Le16(0x0800) + std::string(8, '\0') + Utf16("tip") + Le16(0)), true},
      {"OBJ not starting with common data", Rec(0x005D, Le16(0x0C) + Le16(2) + "zz"), true},
      {"OBJ data after its end",
       Rec(0x005D, Le16(0x15) + Le16(18) + std::string(18, '\0') + Le16(0) + Le16(0) + "\x01"),
       false, "Unexpected data at end of OBJECT record"},
      {"NOTE with two spare bytes",
       Rec(0x001C, Le16(0) + Le16(0) + Le16(0) + Le16(1) + Uni("me") + "xy"), false},
      {"TXO text not in CONTINUE",
       Rec(0x01B6, std::string(10, '\0') + Le16(5) + Le16(0) + Le16(0)) + cell, false},
  };
  // Links, notes and objects do not appear in the shown output, so accepted records must give
  // exactly this text.
  const std::string plain = Show8(cell);
  for (const auto& c : cases) {
    // The cell follows the records under test, so it also proves that reading resumes at the right
    // place after them.
    const std::string got = Show8(c.records + cell);
    if (c.ok) {
      EXPECT_EQ(got, plain) << c.name;
    } else {
      EXPECT_EQ(got, "error: " + c.error) << c.name;
    }
  }
}

TEST(Sheet, Biff5NotesContinue) {
  const std::string cell = Label5(0, 0, 0, "v");
  // The first NOTE declares 9 bytes of text but holds 3. Records with row 0xFFFF continue it, each
  // with its own piece length, until 3 + 3 + 3 reaches 9.
  const std::string note = Rec(0x001C, Le16(0) + Le16(0) + Le16(9) + "abc") +
                           Rec(0x001C, Le16(0xFFFF) + Le16(0) + Le16(3) + "def") +
                           Rec(0x001C, Le16(0xFFFF) + Le16(0) + Le16(3) + "ghi");
  EXPECT_EQ(Show5(note + cell), Show5(cell));
  // Six bytes are still owed when a LABEL arrives in place of a continuation, so the read fails
  // rather than keep a shortened note.
  const std::string broken = Rec(0x001C, Le16(0) + Le16(0) + Le16(9) + "abc") + cell;
  EXPECT_EQ(Show5(broken), "error: ");
  // OBJ and TXO are passed over unread before BIFF 8.
  EXPECT_EQ(Show5(Rec(0x005D, "junk") + Rec(0x01B6, "junk") + cell), Show5(cell));
}

}  // namespace
}  // namespace ks::files::readers::xls
