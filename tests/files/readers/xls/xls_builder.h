// File: tests/files/readers/xls/xls_builder.h
//
// Writes old workbooks byte by byte for tests, benchmarks and the fuzz
// corpus: BIFF records of every version, whole BIFF 2 to 8 streams, and
// compound documents (regular and short streams, optional fragmentation)
// whose tables can be damaged afterwards through the returned offsets.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ks::files::readers::xls::testing {

std::string Le16(uint32_t v);
std::string Le32(uint32_t v);
std::string F64(double v);

// One record: opcode, length, data.
std::string Rec(uint16_t opcode, std::string_view data);

// BOF records.
std::string Bof8(uint16_t stream_type, uint16_t version_field = 0x0600, uint16_t build = 0,
                 uint16_t year = 0);
std::string BofOld(uint16_t opcode, uint16_t stream_type);  // 0x0009/0209/0409
std::string Eof();

// BIFF 8 Unicode string: count (1 or 2 bytes), flags, characters.
std::string Uni(std::string_view latin1, int count_size = 2);
std::string Uni16(std::u16string_view text, int count_size = 2);

// BIFF 5 to 8 cell and globals records.
std::string Number(int row, int col, int xf, double v);
std::string Rk(int row, int col, int xf, uint32_t rk);
std::string Label8(int row, int col, int xf, std::string_view latin1);
std::string Label5(int row, int col, int xf, std::string_view bytes);
std::string LabelSst(int row, int col, int xf, int32_t index);
std::string BoolErr(int row, int col, int xf, int value, int flag);
std::string Sst(const std::vector<std::string>& latin1_strings);
std::string Xf8(int format_key);
std::string Xf5(int format_key);
std::string Format8(int key, std::string_view latin1);
std::string Format5(int key, std::string_view bytes);
std::string Codepage(int cp);
std::string Datemode(int mode);
std::string Dimensions8();
// A FORMULA record whose cached result is the 8 given bytes.
std::string Formula(int row, int col, int xf, std::string_view result8);
std::string FormulaNumber(int row, int col, int xf, double v);
std::string StringRec(std::string_view body);

struct SheetSpec {
  std::string name;
  std::string records;  // between the sheet's BOF and EOF
  int type = 0;         // 0 worksheet, 2 chart, ...
  int visibility = 0;
};

// A whole BIFF 8 (or BIFF 5/7 with version_field 0x0500) workbook stream:
// BOF, `globals`, one BOUNDSHEET per sheet, EOF, then the sheets.
std::string WorkbookStream(const std::string& globals, const std::vector<SheetSpec>& sheets,
                           uint16_t version_field = 0x0600, uint16_t build = 0, uint16_t year = 0);

struct CfbStream {
  std::string name;
  std::string data;
  bool fragmented = false;  // sectors chained out of order
};

struct Cfb {
  std::string bytes;
  int64_t sat_offset = 0;          // file offset of the first SAT sector
  int64_t dir_offset = 0;          // file offset of the first directory sector
  std::vector<int32_t> first_sid;  // per stream
  // SAT entry of sector `sid` (all SAT sectors are consecutive).
  int64_t SatEntry(int32_t sid) const { return sat_offset + 4 * sid; }
  // Directory entry `did` (stream i is entry i + 1).
  int64_t DirEntry(int did) const { return dir_offset + 128 * did; }
  void Put32(int64_t offset, int32_t v);
};

// A compound document with 512-byte sectors. Streams smaller than
// `min_std_size` go to the short-stream container.
Cfb BuildCfb(const std::vector<CfbStream>& streams, int64_t min_std_size = 4096);

// The XLS file of a workbook stream: a compound document with "Workbook".
std::string XlsFile(const std::string& workbook_stream);

}  // namespace ks::files::readers::xls::testing

namespace ks::files::readers::xls::testing {

// A ZIP archive of empty stored entries with these names.
std::string ZipWith(const std::vector<std::string>& names);

// A text picture of a workbook for comparisons: "v=<BIFF> d=<mode>" then per
// sheet "<name> <nrows>x<ncols>" and one "r,c T:value" line per non-empty
// cell (T: t text, n number, d date, b boolean, e error, u duration;
// numbers by %g).
// A failure gives "error: <message>".
std::string OpenAndShow(const std::string& bytes);

}  // namespace ks::files::readers::xls::testing
