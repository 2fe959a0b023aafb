// Writes small workbooks of every BIFF version, made by the test byte
// builder, into a folder: the seed corpus of the fuzz target.
//   xls_make_corpus <folder>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "files/readers/xls/xls_builder.h"

using namespace ks::files::readers::xls::testing;  // NOLINT: the builder's short names

namespace {

// Returns pairs of file name and file bytes. Literals holding binary data are given an explicit
// length, which counts the leading length byte but not the closing NUL: "\x02" and "hi" make 3
// bytes.
std::vector<std::pair<std::string, std::string>> Seeds() {
  const std::string attrs(3, '\0');
  // A BIFF2 cell holds row, column, three attribute bytes and the value, where later versions have
  // a two-byte XF index. The integer cell 7 thus has a payload of 2 + 2 + 3 + 2 = 9 bytes.
  auto cell2 = [&](uint16_t op, int r, int c, const std::string& v) {
    return Rec(op, Le16(r) + Le16(c) + attrs + v);
  };
  const std::string biff2 = BofOld(0x0009, 0x0010) + cell2(0x0002, 0, 0, Le16(7)) +
                            cell2(0x0003, 1, 0, F64(2.5)) +
                            cell2(0x0004, 1, 1,
                                  std::string("\x02"
                                              "hi",
                                              3)) +
                            Eof();
  // The zeroed XF record points at format 0, the date format written just before it, so the number
  // cell exercises date conversion.
  const std::string biff3 = BofOld(0x0209, 0x0010) +
                            Rec(0x001E, std::string("\x08"
                                                    "yyyy-m-d",
                                                    9)) +
                            Rec(0x0243, std::string(12, '\0')) +
                            Rec(0x0000, std::string(10, '\0')) + Number(0, 0, 0, 43831) +
                            Label5(1, 0, 0, "x") + Eof();
  // The format's length byte and its text are separate literals because a hex escape takes in
  // every hex digit that follows, and would swallow the first 0 of "0.00".
  const std::string biff4 = BofOld(0x0409, 0x0010) + Codepage(1252) +
                            Rec(0x041E, std::string(2, '\0') + std::string("\x04"
                                                                           "0.00",
                                                                           5)) +
                            Rec(0x0443, std::string(12, '\0')) + Rec(0x0293, "\x00\x80\x00") +
                            Number(0, 0, 0, 3) + Label5(0, 1, 0, "\xE9") + Eof();
  // Built ahead of the workbook, because the record in front of the embedded sheet states the
  // sheet's size in bytes.
  const std::string sheet4w = BofOld(0x0409, 0x0010) + Number(0, 0, 0, 1) + Eof();
  const std::string biff4w =
      Bof8(0x0100, 0x0400) + Rec(0x008E, Le32(0)) +
      Rec(0x0085, std::string("\x01"
                              "A",
                              2)) +
      Rec(0x008F, Le32(static_cast<uint32_t>(sheet4w.size())) + std::string("\x01"
                                                                            "A",
                                                                            2)) +
      sheet4w + Eof();
  // The first sheet's name and label use bytes above 0x7F, which need the codepage record to be
  // read as text.
  const std::string biff5 =
      WorkbookStream(Codepage(1251) + Format5(164, "dd/mm/yy") + Xf5(0) + Xf5(164),
                     {{"\xC8\xEC\xFF", Label5(0, 0, 0, "\xC4\xE0") + Number(0, 1, 1, 43831)},
                      {"B", Rec(0x001C, Le16(0) + Le16(0) + Le16(3) + "abc") + Number(2, 2, 0, 1)}},
                     0x0500, 0, 1997);
  // In the last two bytes of a formula's eight-byte result, FF FF marks a result that is not a
  // number. A first byte of 0 then means text, held in the string record that must follow the
  // formula.
  const std::string ff = "\xFF\xFF";
  // The low two bits of an RK value are flags: 0x134B has both set, meaning an integer divided by
  // 100, so 0x134B >> 2 = 1234 gives 12.34.
  const std::string biff8 = WorkbookStream(
      Codepage(1200) + Datemode(1) + Format8(164, "yyyy-mm-dd") + Xf8(0) + Xf8(164) +
          Sst({"alpha", "beta"}),
      {{"Data", Dimensions8() + LabelSst(0, 0, 0, 0) + LabelSst(0, 1, 0, 1) +
                    Number(1, 0, 1, 45000) + Rk(1, 1, 0, 0x0000134B) + BoolErr(2, 0, 0, 1, 0) +
                    BoolErr(2, 1, 0, 7, 1) +
                    Formula(3, 0, 0, std::string("\x00\x00\x00\x00\x00\x00", 6) + ff) +
                    StringRec(Le16(2) + std::string(1, '\0') + "ok") + Label8(3, 1, 0, "lbl")},
       {"Chart", "", 2},
       {"Hidden", Number(0, 0, 0, 1), 0, 1}});
  // The BIFF5 and BIFF8 streams are reused in several wrappings, so the seeds vary the container
  // while the records stay the same.
  return {
      {"biff2.xls", biff2},
      {"biff3.xls", biff3},
      {"biff4.xls", biff4},
      {"biff4w.xls", biff4w},
      {"biff5.xls", XlsFile(biff5)},
      {"biff5_bare.xls", biff5},
      {"biff8.xls", XlsFile(biff8)},
      {"biff8_short_stream.xls", BuildCfb({{"Workbook", biff8}}, 4096).bytes},
      {"biff8_fragmented.xls",
       BuildCfb({{"Workbook", biff8 + std::string(1200, '\0'), true}}, 0).bytes},
  };
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: xls_make_corpus <folder>\n";
    return 2;
  }
  for (const auto& [name, bytes] : Seeds()) {
    // Binary mode keeps bytes that look like line ends unchanged. The folder is not created here,
    // and a file of the same name is overwritten.
    std::ofstream out(std::string(argv[1]) + "/" + name, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Also catches a failed open, since writing to a stream that did not open leaves it failed.
    // Seeds written earlier stay in the folder.
    if (!out) {
      std::cerr << "cannot write " << name << "\n";
      return 1;
    }
  }
  return 0;
}
