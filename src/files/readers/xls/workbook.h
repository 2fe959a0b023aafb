// File: files/readers/xls/workbook.h
//
// Internal: the working state of one Open call (the record stream, the
// workbook globals, the format state and the sheet slots) and the worksheet
// reader. Nothing here outlives the call except the Sheets moved into the
// returned Book. Not thread-safe; one state per call.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "files/readers/xls/bytes.h"
#include "files/readers/xls/xls.h"

namespace ks::files::readers::xls {

// Record ids used across files.
inline constexpr uint16_t kRecEof = 0x000A;
inline constexpr uint16_t kRecContinue = 0x003C;

// The value get2bytes gives when fewer than 2 bytes remain.
inline constexpr uint32_t kEndMarker = 0x0F00BAAA;

struct Record {
  uint16_t opcode = 0;
  Bytes data;
};

class BookState {
 public:
  explicit BookState(Bytes mem, int64_t base);

  // Record stream.
  uint32_t Get2Bytes();
  Record GetRecordParts();
  std::optional<Bytes> GetRecordPartsConditional(uint16_t opcode);
  int GetBOF(int required_stream_type);
  void GetSheet(int index, bool move);

  // Globals.
  void ParseGlobals();
  std::string DeriveEncoding();
  void HandleCodepage(Bytes data);
  void HandleCountry(Bytes data);
  void HandleDatemode(Bytes data);
  void HandleWriteaccess(Bytes data);

  // Formats and XFs.
  void InitialiseFormatInfo();
  void HandleFormat(Bytes data, uint16_t record_id);
  void HandleXF(Bytes data);
  void FillInStandardFormats();
  void XfEpilogue();

  Bytes mem;
  int64_t base = 0;
  int64_t pos = 0;
  int biff_version = 0;

  // Row and cell slots all sheets may still take (see SpendCellSlots).
  int64_t cell_slots_left = 4'194'304;
  // Takes `n` slots from the budget; refuses the workbook when it runs out.
  void SpendCellSlots(int64_t n);

  std::string encoding;
  int codepage = 0;
  bool has_codepage = false;
  int datemode = 0;
  std::pair<int, int> countries{0, 0};
  std::optional<Bytes> raw_user_name;

  std::shared_ptr<std::vector<std::string>> shared_strings =
      std::make_shared<std::vector<std::string>>();

  std::vector<std::string> sheet_names;
  std::vector<int64_t> sh_abs_posn;
  std::vector<int> sheet_visibility;
  std::vector<std::optional<Sheet>> sheet_list;

  int extnsht_count = 0;
  std::map<int, std::string> extnsht_name_from_num;
  int supbook_count = 0;
  std::vector<int> names;
  int sheethdr_count = 0;
  int64_t sheets_offset = 0;
  bool has_sheets_offset = false;

  // Format state: format key to kind; XF index to cell kind (dense, XF i at
  // position i); the recorded XFs' format keys.
  std::map<int, int> format_map;
  int actual_fmt_count = 0;
  int xf_count = 0;
  std::vector<int> xf_format_keys;
  std::vector<uint8_t> xf_type_map;
  bool xf_epilogue_done = false;

 private:
  void HandleBoundsheet(Bytes data);
  void HandleExternname(Bytes data);
  void HandleExternsheet(Bytes data);
  void HandleName(Bytes data);
  void HandleSheethdr(Bytes data);
  void HandleSST(Bytes data);
  void HandleSupbook(Bytes data);
  void NamesEpilogue();
};

// Format kinds and the date-format test.
inline constexpr int kFormatUnknown = 0;
inline constexpr int kFormatDate = 1;
inline constexpr int kFormatNumber = 2;
inline constexpr int kFormatGeneral = 3;
inline constexpr int kFormatText = 4;
inline constexpr int kFormatDuration = 5;  // a date format showing elapsed time ([h]:mm)
bool IsDateFormatString(std::string_view utf8);
// True when a date format's first section counts elapsed hours, minutes or
// seconds ("[h]:mm", "[mm]:ss").
bool IsDurationFormatString(std::string_view utf8);
int CellTypeFromFormatType(int format_kind);

// Reads one worksheet's records, from just after its BOF to its EOF.
class SheetReader {
 public:
  SheetReader(BookState& book, Sheet& sheet, int64_t start_pos, int biff_version, int max_rows,
              int max_cols);
  void Read();

 private:
  // The steps of Read, one record each. ReadValueRecord stores the cell of a
  // value record and says whether `rc` was one.
  bool ReadValueRecord(uint16_t rc, Bytes data);
  void MulRK(Bytes data);
  void Label(Bytes data, bool rich);
  void LabelSST(Bytes data);
  void ReadOtherRecord(uint16_t rc, Bytes data);
  void PutCell(int row, int col, std::optional<int> kind, std::string text, int xf, double number);
  void PutSharedText(int row, int col, uint32_t sst_index);
  void Store(int row, int col, Sheet::Stored cell);
  int KindOfXf(int xf) const;
  void Dimensions(Bytes data);
  void Formula(Bytes data, int version);
  std::string StringRecordContents(Bytes data);
  void OldRecord(uint16_t rc, Bytes data);
  int FixedBIFF2XFIndex(Bytes attrs);
  int InsertNewBIFF20XF(Bytes attrs);
  void HandleHlink(Bytes data);
  void HandleQuicktip(Bytes data);
  void HandleObj(Bytes data);
  void HandleTxo(Bytes data);
  void HandleNote(Bytes data);

  BookState& book_;
  Sheet& sheet_;
  int64_t start_pos_;
  int biff_version_;
  std::vector<int> row_width_;
  int nrows_ = 0;
  int ncols_ = 0;
  int max_rows_;
  int max_cols_;
  int ixfe_ = 0;
  bool has_ixfe_ = false;
  std::map<std::string, int, std::less<>> cell_attr_xf_;
  std::vector<std::array<uint16_t, 4>> hyperlink_ranges_;
};

}  // namespace ks::files::readers::xls
