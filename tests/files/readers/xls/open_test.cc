// Opening workbooks: format inspection, the workbook stream, BOF records,
// BIFF versions and the workbook globals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/readers/xls/xls.h"
#include "files/readers/xls/xls_builder.h"

namespace ks::files::readers::xls {
namespace {

using namespace ks::files::readers::xls::testing;  // NOLINT: the builder's short names

// Stands before the messages about a missing, broken or unsuitable BOF record. Other failures,
// such as an undetermined BIFF version, come without it, so the tables add it row by row.
const std::string kPrefix = "error: Unsupported format, or corrupt file: ";

// The smallest sheet with content. OpenAndShow prints it as a 1x1 sheet with the line "0,0 n:1.5".
std::string OneCellSheet() { return Number(0, 0, 0, 1.5); }

// The leading bytes decide which reading is tried. A ZIP signature leads to a verdict from the
// member names, a compound document is searched for a workbook stream, and other bytes must start
// with a BOF record. A broken archive is therefore reported as a bad ZIP file and not as a missing
// BOF.
TEST(Open, FormatInspection) {
  struct Case {
    std::string name;
    std::string bytes;
    std::string want;
  };
  // The number in the incomplete BOF messages tells how far reading came. With two bytes there is
  // an opcode but no length, which gives [1]. In the cut record the header promises 16 bytes and
  // 10 - 4 = 6 are left, which gives [2]. Member names of a ZIP are compared without case and with
  // either slash, so XL\Workbook.XML still counts as xlsx. Globals without EOF fail at the next
  // record header, whose opcode and length take four bytes.
  const std::vector<Case> cases = {
      {"empty", "", "error: expected str, bytes or os.PathLike object, not NoneType"},
      {"one byte", "x", kPrefix + "Expected BOF record; met end of file"},
      {"half a BOF", std::string("\x09\x00", 2),
       kPrefix + "Incomplete BOF record[1]; met end of file"},
      {"xlsx", ZipWith({"[Content_Types].xml", "xl/workbook.xml"}),
       "error: Excel xlsx file; not supported"},
      {"xlsx, odd names", ZipWith({"XL\\Workbook.XML"}), "error: Excel xlsx file; not supported"},
      {"xlsb", ZipWith({"xl/workbook.bin"}), "error: Excel 2007 xlsb file; not supported"},
      {"ods", ZipWith({"mimetype", "content.xml"}),
       "error: Openoffice.org ODS file; not supported"},
      {"other zip", ZipWith({"a.txt", "../evil"}), "error: Unknown ZIP file; not supported"},
      {"broken zip", std::string("PK\x03\x04 garbage", 12), "error: File is not a zip file"},
      {"not a BOF", "hello, world", kPrefix + "Expected BOF record; found b'hello, w'"},
      {"BOF too long", Rec(0x0809, std::string(21, '\0')),
       kPrefix + "Invalid length (21) for BOF record type 0x0809"},
      {"BOF cut short", Rec(0x0809, std::string(16, '\0')).substr(0, 10),
       kPrefix + "Incomplete BOF record[2]; met end of file"},
      {"workspace", Bof8(0x0100, 0x0500) + Eof(),
       kPrefix + "Workspace file -- no spreadsheet data"},
      {"unknown version", Bof8(0x0005, 0x0700) + Eof(),
       "error: Can't determine file's BIFF version"},
      {"chart stream", Bof8(0x0020) + Eof(),
       kPrefix + "BOF not workbook/worksheet: op=0x0809 vers=0x0600 strm=0x0020 "
                 "build=0 year=0 -> BIFF80"},
      {"globals without EOF", Bof8(0x0005) + Codepage(1252),
       "error: unpack requires a buffer of 4 bytes"},
      {"no workbook stream", BuildCfb({{"Other", std::string(600, 'x')}}, 0).bytes,
       "error: Can't find workbook in OLE2 compound document"},
  };
  for (const auto& c : cases) EXPECT_EQ(OpenAndShow(c.bytes), c.want) << c.name;
}

// The version field alone does not settle 0x0500, which BIFF 5 and BIFF 7 share. The build and
// year from the BOF record decide between them.
TEST(Open, BofVersions) {
  struct Case {
    uint16_t version_field;
    uint16_t build;
    uint16_t year;
    int want;
  };
  // The year 1993 means version 50 and 1995 means 70. In 1997 the build decides: 2412 and 3218
  // still give 50, while 2000 gives 70.
  const Case cases[] = {
      {0x0600, 0, 0, 80},       {0x0500, 0, 1993, 50},    {0x0500, 3218, 1997, 50},
      {0x0500, 2412, 1997, 50}, {0x0500, 2000, 1997, 70}, {0x0500, 0, 1995, 70},
  };
  for (const auto& c : cases) {
    // The sheet is there to show that the version found also lets the rest of the stream be read.
    const std::string stream =
        WorkbookStream("", {{"S", OneCellSheet()}}, c.version_field, c.build, c.year);
    const Book book = Open(stream);
    EXPECT_EQ(book.BIFFVersion(), c.want) << c.build << " " << c.year;
    ASSERT_EQ(book.Sheets().size(), 1u);
  }
  // Version field 0x0400 with stream type 0x0100: the 4W workbook.
  EXPECT_EQ(Open(Bof8(0x0100, 0x0400) + Eof()).BIFFVersion(), 45);
}

// The same record stream has to give the same cells however it is stored: bare, in ordinary
// sectors, in the short-stream container or in scattered sectors. Both stream names, Workbook and
// Book, are accepted.
TEST(Open, WorkbookStreamLookup) {
  const std::string stream = WorkbookStream("", {{"Data", OneCellSheet()}});
  const std::string want = "v=80 d=0\nData 1x1\n0,0 n:1.5\n";
  EXPECT_EQ(OpenAndShow(stream), want);  // a bare stream
  EXPECT_EQ(OpenAndShow(XlsFile(stream)), want);
  EXPECT_EQ(OpenAndShow(BuildCfb({{"Book", stream}}, 0).bytes), want);
  EXPECT_EQ(OpenAndShow(BuildCfb({{"Workbook", ""}, {"Book", stream}}, 4096).bytes), want);
  EXPECT_EQ(OpenAndShow(BuildCfb({{"Workbook", stream}}, 4096).bytes), want);  // short
  // The added NUL bytes make the stream long enough to spread over several sectors. They come
  // after the last EOF record and do not change the result.
  EXPECT_EQ(OpenAndShow(BuildCfb({{"Workbook", stream + std::string(2000, '\0'), true}}, 0).bytes),
            want);  // fragmented
}

// Covers the records before the first sheet. A failure there stops the whole open, so rows with an
// error show no sheets even when the sheets themselves are sound, as in the encrypted case.
TEST(Open, Globals) {
  // The version comes last and has a default, so only rows for BIFF 5 and 7 name one. They give
  // 0x0500 for both, and the output shows v=50.
  struct Case {
    std::string name;
    std::string globals;
    std::vector<SheetSpec> sheets;
    std::string want;
    uint16_t version = 0x0600;
  };
  const std::string cell = OneCellSheet();
  // In the shared string row, abcde is split as ab, c and de. A CONTINUE record that goes on
  // inside a string starts with a new flag byte, while the one that starts with the whole string
  // xyz has no extra byte. Index -1 takes the last string, here xyz. An EXTERNSHEET that declares
  // two entries needs 12 bytes but holds 6, so the next record must be a CONTINUE. Code page 20000
  // has no codec: BIFF 8 ignores it because its text is Unicode, but BIFF 5 fails.
  const std::vector<Case> cases = {
      {"chart between worksheets",
       "",
       {{"A", cell}, {"Chart", "", 2}, {"B", cell, 0, 1}},
       "v=80 d=0\nA 1x1\n0,0 n:1.5\nB 1x1\n0,0 n:1.5\n"},
      {"only charts", "", {{"Chart", "", 2}}, "v=80 d=0\n"},
      {"encrypted",
       Rec(0x002F, std::string(6, '\0')),
       {{"A", cell}},
       "error: Workbook is encrypted"},
      {"date mode 1", Datemode(1), {}, "v=80 d=1\n"},
      {"date mode 2", Datemode(2), {}, "error: "},
      {"short date mode", Rec(0x0022, "x"), {}, "error: unpack requires a buffer of 2 bytes"},
      {"countries differ",
       Rec(0x008C, Le16(1) + Le16(44)) + Rec(0x008C, Le16(1) + Le16(49)),
       {},
       "error: "},
      {"short SST", Rec(0x00FC, "1234567"), {}, "error: unpack requires a buffer of 4 bytes"},
      {"SST across CONTINUE records",
       Rec(0x00FC, Le32(2) + Le32(2) + Le16(5) + std::string(1, '\0') + "ab") +
           Rec(0x003C, std::string(1, '\0') + "c") + Rec(0x003C, std::string(1, '\0') + "de") +
           Rec(0x003C, Uni("xyz")),
       {{"S", LabelSst(0, 0, 0, 0) + LabelSst(0, 1, 0, -1)}},
       "v=80 d=0\nS 1x2\n0,0 t:abcde\n0,1 t:xyz\n"},
      {"EXTERNSHEET without CONTINUE",
       Rec(0x0017, Le16(2) + std::string(6, '\0')) + Codepage(1252),
       {},
       "error: Missing CONTINUE after EXTERNSHEET record"},
      {"EXTERNSHEET with CONTINUE",
       Rec(0x0017, Le16(2) + std::string(6, '\0')) + Rec(0x003C, std::string(6, '\0')),
       {},
       "v=80 d=0\n"},
      {"EXTERNNAME without SUPBOOK",
       Rec(0x0023, std::string(6, '\0') + Uni("f", 1)),
       {},
       "error: list index out of range"},
      {"SUPBOOK with fewer names than declared",
       Rec(0x01AE, Le16(5) + Uni("book.xls") + Uni("a") + Uni("b") + Uni("c")) +
           Rec(0x0023, std::string(6, '\0') + Uni("f", 1)),
       {},
       "v=80 d=0\n"},
      {"WRITEACCESS decoded after stripping",
       Rec(0x005C, Le16(2) + "\x01" + std::string("A\0", 2) + "  "),
       {},
       "v=80 d=0\n"},
      {"code page without decoder", Codepage(1047), {}, "error: unknown encoding: cp1047"},
      {"code page 20000 in BIFF 8", Codepage(20000), {}, "v=80 d=0\n"},
      {"code page 20000 in BIFF 5",
       Codepage(20000),
       {},
       "error: unknown encoding: unknown_codepage_20000",
       0x0500},
      {"code page 1251 in BIFF 5",
       Codepage(1251),
       {{"\xC8\xEC\xFF", Label5(0, 0, 0, "\xC4\xE0")}},
       "v=50 d=0\n\u0418\u043C\u044F 1x1\n0,0 t:\u0414\u0430\n",
       0x0500},
      {"BIFF 5 without code page is Latin-1",
       "",
       {{"\xC4", Label5(0, 0, 0, "\xE9")}},
       "v=50 d=0\n\u00C4 1x1\n0,0 t:\u00E9\n",
       0x0500},
      {"BIFF 7 NAME refers to a missing EXTERNSHEET",
       Rec(0x0017, std::string("\x01\x03"
                               "A",
                               3)) +
           Rec(0x0017, std::string("\x01\x02"
                                   "B",
                                   3)) +
           Rec(0x0018, std::string(6, '\0') + Le16(2) + std::string(6, '\0')),
       {},
       "error: 2",
       0x0500},
      {"BIFF 7 NAME refers to a sheet of this workbook",
       Rec(0x0017, std::string("\x01\x03"
                               "A",
                               3)) +
           Rec(0x0018, std::string(6, '\0') + Le16(1) + std::string(6, '\0')),
       {},
       "v=50 d=0\n",
       0x0500},
      {"hidden sheet", "", {{"A", cell, 0, 1}}, "v=80 d=0\nA 1x1\n0,0 n:1.5\n"},
  };
  for (const auto& c : cases) {
    // The case name is printed because several rows expect the same text, such as a plain v=80 or
    // an error without a message.
    EXPECT_EQ(OpenAndShow(WorkbookStream(c.globals, c.sheets, c.version)), c.want) << c.name;
  }
}

TEST(Open, FailureInLastSheetLosesTheWorkbook) {
  // The last argument of BoolErr is 0 for a boolean or 1 for an error, so 2 is invalid. Sheet A is
  // sound, but no partly read workbook is returned: the error from B ends the open.
  const std::string stream =
      WorkbookStream("", {{"A", OneCellSheet()}, {"B", BoolErr(0, 0, 0, 1, 2)}});
  EXPECT_EQ(OpenAndShow(stream), "error: tuple index out of range");
}

// BIFF 2 to 4 files hold one worksheet.
std::string Biff2Cell(uint16_t opcode, int row, int col, std::string attrs, std::string value) {
  // BIFF 2 cells carry three attribute bytes where later versions have a two-byte XF index, so the
  // Number and Label5 helpers do not fit here.
  return Rec(opcode, Le16(row) + Le16(col) + attrs + value);
}

TEST(Open, SingleSheetVersions) {
  // The length is given because the three bytes are NUL, and a literal would come out empty.
  const std::string attrs(3, '\0');
  // BIFF 2.0: no XF records; cells make their own XFs.
  const std::string biff20 = BofOld(0x0009, 0x0010) + Biff2Cell(0x0002, 0, 0, attrs, Le16(7)) +
                             Biff2Cell(0x0003, 1, 0, attrs, F64(2.5)) +
                             Biff2Cell(0x0004, 1, 1, attrs,
                                       std::string("\x02"
                                                   "hi",
                                                   3)) +
                             Biff2Cell(0x0005, 2, 0, attrs, std::string("\x01\x00", 2)) + Eof();
  // The four opcodes are an integer, a floating-point number, a string with a length byte, and a
  // boolean or error. In the last one the bytes 01 00 are the value and the error flag, which
  // gives b:1. The lowest cell is in row 2 and the rightmost in column 1, hence 3x2.
  EXPECT_EQ(OpenAndShow(biff20), "v=20 d=0\nSheet 1 3x2\n0,0 n:7\n1,0 n:2.5\n1,1 t:hi\n2,0 b:1\n");

  // BIFF 3: FORMAT records keyed by order; an XF naming format 2 is a date
  // XF once the epilogue has run at DIMENSIONS.
  const std::string biff3 = BofOld(0x0209, 0x0010) +
                            Rec(0x001E, std::string("\x07"
                                                    "General",
                                                    8)) +
                            Rec(0x001E, std::string("\x04"
                                                    "0.00",
                                                    5)) +
                            Rec(0x001E, std::string("\x09"
                                                    "d-mmm-yy",
                                                    9)) +
                            Rec(0x0243, std::string("\x00\x00", 2) + std::string(10, '\0')) +
                            Rec(0x0243, std::string("\x00\x02", 2) + std::string(10, '\0')) +
                            Rec(0x0000, std::string(10, '\0')) + Number(0, 0, 1, 43831) +
                            Number(0, 1, 0, 5) + Label5(1, 0, 0, "x") + Eof();
  // The formats get the keys 0, 1 and 2 in the order they appear. The second byte of each XF names
  // its format, so XF 1 uses d-mmm-yy and its cell prints as d:, while XF 0 uses General and
  // prints as n:. The XF records have to come before DIMENSIONS, and the cells after it.
  EXPECT_EQ(OpenAndShow(biff3), "v=30 d=0\nSheet 1 2x2\n0,0 d:43831\n0,1 n:5\n1,0 t:x\n");

  // BIFF 4 with XF records but no FORMAT record: numbers become text cells
  // with empty text that keep their number.
  const std::string biff4 = BofOld(0x0409, 0x0010) + Rec(0x0443, std::string(12, '\0')) +
                            Rec(0x0293, "\x00\x80\x00") + Number(0, 0, 0, 3) + Eof();
  // The part before the slash is the cell's text, which is empty, and the part after it is the
  // number that was kept.
  EXPECT_EQ(OpenAndShow(biff4), "v=40 d=0\nSheet 1 1x1\n0,0 t:/3\n");

  // A BIFF 3 file whose first BOF says workbook globals.
  EXPECT_EQ(OpenAndShow(BofOld(0x0209, 0x0005) + Eof()),
            kPrefix +
                "BOF not workbook/worksheet: op=0x0209 vers=0x0000 strm=0x0005 "
                "build=0 year=0 -> BIFF30");
}

// A 4W workbook keeps several BIFF 4 sheets in one stream. The globals give a sheet offset in
// record 0x008E and one name per sheet in 0x0085 records. Each sheet then follows as a SHEETHDR,
// record 0x008F, and a complete substream with its own BOF, formats, XFs and EOF.
TEST(Open, Biff4W) {
  auto sheet = [](const std::string& name, const std::string& fmt) {
    const std::string body =
        BofOld(0x0409, 0x0010) +
        Rec(0x041E, std::string(2, '\0') + std::string(1, static_cast<char>(fmt.size())) + fmt) +
        Rec(0x0443, std::string(12, '\0')) + Rec(0x0293, "\x00\x80\x00") + Number(0, 0, 0, 43831) +
        Eof();
    // The length covers the substream alone, from its BOF to its EOF, and not the SHEETHDR record.
    // It has to be exact, because the next header is expected right behind the substream.
    return Rec(0x008F, Le32(static_cast<uint32_t>(body.size())) +
                           std::string(1, static_cast<char>(name.size())) + name) +
           body;
  };
  const std::string stream = Bof8(0x0100, 0x0400) + Rec(0x008E, Le32(0)) +
                             Rec(0x0085, std::string("\x01"
                                                     "A",
                                                     2)) +
                             Rec(0x0085, std::string("\x01"
                                                     "B",
                                                     2)) +
                             sheet("A", "yyyy-mm-dd") + sheet("B", "0.00") + Eof();
  // Both sheets hold the same number with the same XF index 0, yet only A shows a date. Formats
  // belong to their sheet, so the date format of A must not carry over to B.
  EXPECT_EQ(OpenAndShow(stream), "v=45 d=0\nA 1x1\n0,0 d:43831\nB 1x1\n0,0 n:43831\n");

  const std::string no_offset = Bof8(0x0100, 0x0400) +
                                Rec(0x0085, std::string("\x01"
                                                        "A",
                                                        2)) +
                                Eof();
  // A sheet name alone is not enough: without record 0x008E there is no place to start looking for
  // the sheets.
  EXPECT_EQ(OpenAndShow(no_offset), "error: 'Book' object has no attribute '_sheetsoffset'");
  const std::string wrong_name = Bof8(0x0100, 0x0400) + Rec(0x008E, Le32(0)) +
                                 Rec(0x0085, std::string("\x01"
                                                         "A",
                                                         2)) +
                                 sheet("Z", "0") + Eof();
  // The name in the SHEETHDR must equal the one announced in the globals. Z against A fails, with
  // an error that has no message text.
  EXPECT_EQ(OpenAndShow(wrong_name), "error: ");
  // A SHEETHDR whose length points back into the globals is refused.
  std::string back = Bof8(0x0100, 0x0400) + Rec(0x008E, Le32(0)) +
                     Rec(0x0085, std::string("\x01"
                                             "A",
                                             2)) +
                     sheet("A", "0") + Eof();
  // Finds the first SHEETHDR by its opcode, stored low byte first. The length field is four bytes
  // further on, after the opcode and the record size.
  const size_t hdr = back.find(std::string("\x8F\x00", 2));
  // Stored in 32 bits, -40 is 0xFFFFFFD8. Followed as a signed distance it would lead backwards,
  // and the same records could be read again and again.
  back.replace(hdr + 4, 4, Le32(static_cast<uint32_t>(-40)));
  EXPECT_EQ(OpenAndShow(back), "error: ");
  const std::string extra = Bof8(0x0100, 0x0400) + sheet("A", "0") + Eof();
  // The SHEETHDR has no matching 0x0085 record here, so the list of names has no entry for it.
  EXPECT_EQ(OpenAndShow(extra), "error: list index out of range");
}

}  // namespace
}  // namespace ks::files::readers::xls
