// The worksheet record loop and the storing of cells.
#include <cmath>
#include <string>
#include <tuple>

#include "files/readers/xls/codepage.h"
#include "files/readers/xls/strings.h"
#include "files/readers/xls/workbook.h"

namespace ks::files::readers::xls {
namespace {

constexpr uint16_t kRecNumber = 0x0203;
// The low two bits of an RK field's first byte select how UnpackRK reads it, so the RK and MULRK
// records share that one decoder.
constexpr uint16_t kRecRK = 0x027E;
constexpr uint16_t kRecMulRK = 0x00BD;
constexpr uint16_t kRecLabel = 0x0204;
constexpr uint16_t kRecRString = 0x00D6;
constexpr uint16_t kRecLabelSST = 0x00FD;
constexpr uint16_t kRecBoolErr = 0x0205;
constexpr uint16_t kRecDefColWidth = 0x0055;
constexpr uint16_t kRecStandardWidth = 0x0099;
constexpr uint16_t kRecPane = 0x0041;
constexpr uint16_t kRecScl = 0x00A0;
constexpr uint16_t kRecLabelRanges = 0x015F;
constexpr uint16_t kRecArray = 0x0221;
constexpr uint16_t kRecShrFmla = 0x04BC;
constexpr uint16_t kRecWindow2 = 0x023E;
constexpr uint16_t kRecCountry = 0x008C;
constexpr uint16_t kRecNote = 0x001C;
constexpr uint16_t kRecObj = 0x005D;
constexpr uint16_t kRecTxo = 0x01B6;
constexpr uint16_t kRecHlink = 0x01B8;
constexpr uint16_t kRecQuicktip = 0x0800;

// The id of this record varies between BIFF generations; all four are accepted whatever
// biff_version_ says.
bool IsBof(uint16_t rc) { return rc == 0x0809 || rc == 0x0409 || rc == 0x0209 || rc == 0x0009; }
bool IsFormula(uint16_t rc) { return rc == 0x0006 || rc == 0x0206 || rc == 0x0406; }
bool IsDimensions(uint16_t rc) { return rc == 0x0000 || rc == 0x0200; }

// The value of a 4-byte RK field (integer or truncated double, maybe /100).
double UnpackRK(Bytes field) {
  // The low two bits are flags, not value: 0x02 means a 30-bit integer, 0x01 means divide by 100.
  // The field 49383 (0xC0E7) has both set; 49383 >> 2 is 12345, so the result is 123.45.
  const uint8_t flags = ByteAt(field, 0);
  double value;
  if (flags & 0x02) {
    NeedExactly(field, 4);
    value = static_cast<double>(LoadI32(field.data()) >> 2);
  } else {
    if (field.size() < 4) RaiseShort(8);
    // The field holds the top 30 bits of a double, and the missing low bits are zero. RK
    // 0x3FF00000 becomes the bytes 00 00 00 00 00 00 F0 3F, which is 1.0; with flag 0x01 set it
    // gives 0.01.
    char bytes[8] = {0, 0, 0, 0, static_cast<char>(flags & 0xFC), field[1], field[2], field[3]};
    value = LoadF64(bytes);
  }
  if (flags & 0x01) value /= 100;
  return value;
}

// A counted list of 8-byte cell range addresses; the position after it.
int64_t CellRangeList(Bytes data, int64_t pos) {
  const int count = UnpackH(ClampedSlice(data, pos, pos + 2));
  pos += 2;
  for (int i = 0; i < count; ++i) {
    NeedExactly(ClampedSlice(data, pos, pos + 8), 8);
    pos += 8;
  }
  return pos;
}

}  // namespace

SheetReader::SheetReader(BookState& book, Sheet& sheet, int64_t start_pos, int biff_version,
                         int max_rows, int max_cols)
    : book_(book),
      sheet_(sheet),
      start_pos_(start_pos),
      biff_version_(biff_version),
      max_rows_(max_rows),
      max_cols_(max_cols) {}

// Serves cells whose record names only an XF. An index outside the dense xf_type_map raises, so
// the map must be filled before the first such cell is read.
int SheetReader::KindOfXf(int xf) const {
  if (xf < 0 || static_cast<size_t>(xf) >= book_.xf_type_map.size()) {
    Raise(ErrorKind::kMissingKey, "%d", xf);
  }
  return book_.xf_type_map[static_cast<size_t>(xf)];
}

// Grows the grid to hold (r, c), then writes the cell, so a later record for the same position
// replaces the earlier one. row_width_ keeps the sheet width last given to each row and may exceed
// the cells the row really holds. From an empty sheet, cells at (0, 0) and then (2, 3) leave
// row_width_ as 1, 4, 4, with nrows_ 3 and ncols_ 4, while row 1 holds no cells.
void SheetReader::Store(int r, int c, Sheet::Stored cell) {
  auto& rows = sheet_.rows_;
  const bool in_row =
      static_cast<size_t>(r) < row_width_.size() && c < row_width_[static_cast<size_t>(r)];
  if (!in_row) {
    // The limits are tested only here: no row_width_ entry exceeds ncols_, and ncols_ grows only
    // past this test, so a cell inside its row's width has already met them.
    if (c + 1 > max_cols_ || r + 1 > max_rows_) RaiseConsistency();
    if (c + 1 > ncols_) ncols_ = c + 1;
    if (r + 1 > nrows_) {
      // The budget is charged before the resize, so a far-off row is refused before its memory is
      // taken.
      book_.SpendCellSlots(r + 1 - static_cast<int64_t>(rows.size()));
      row_width_.resize(static_cast<size_t>(r) + 1, ncols_);
      rows.resize(static_cast<size_t>(r) + 1);
      nrows_ = r + 1;
    } else if (row_width_[static_cast<size_t>(r)] < ncols_) {
      row_width_[static_cast<size_t>(r)] = ncols_;
    }
  }
  auto& cells = rows[static_cast<size_t>(r)];
  if (cells.size() < static_cast<size_t>(c) + 1) {
    book_.SpendCellSlots(c + 1 - static_cast<int64_t>(cells.size()));
    cells.resize(static_cast<size_t>(c) + 1);
  }
  cells[static_cast<size_t>(c)] = cell;
}

void SheetReader::PutCell(int r, int c, std::optional<int> kind, std::string text, int xf,
                          double number) {
  // A kind given by the record wins, and xf is then neither looked up nor checked.
  const int k = kind ? *kind : KindOfXf(xf);
  Sheet::Stored cell;
  cell.type = static_cast<uint8_t>(k);
  cell.number = number;
  if (k == kCellText) {
    if (kind) {
      cell.text = static_cast<uint32_t>(sheet_.texts_.size());
      sheet_.texts_.push_back(std::move(text));
    } else {
      cell.text = Sheet::kNoText;  // a number under a text-kind XF
    }
  }
  Store(r, c, cell);
}

void SheetReader::PutSharedText(int r, int c, uint32_t sst_index) {
  Sheet::Stored cell;
  cell.type = kCellText;
  // The cell holds only an index; the kSharedText bit tells it from an index into the sheet's own
  // texts_.
  cell.text = sst_index | Sheet::kSharedText;
  Store(r, c, cell);
}

void SheetReader::Dimensions(Bytes data) {
  if (data.empty()) return;
  if (biff_version_ >= 80) {
    if (data.size() < 12) RaiseShort(8);
  } else if (data.size() < 8) {
    RaiseShort(6);
  }
  // The declared extent is not trusted; counts follow the stored cells. A
  // DIMENSIONS record after cells keeps the counts so that no stored cell
  // moves or falls outside the reported grid.
  if (sheet_.rows_.empty()) {
    nrows_ = 0;
    ncols_ = 0;
  }
  if ((biff_version_ == 21 || biff_version_ == 30 || biff_version_ == 40) &&
      !book_.xf_format_keys.empty() && !book_.xf_epilogue_done) {
    book_.XfEpilogue();
  }
}

// Walks the book's record stream from start_pos_ to EOF, then puts book_.pos back so the caller's
// place is kept. A handler runs with book_.pos already past its record and may read further
// records itself. The sheet gets its counts only after the loop.
void SheetReader::Read() {
  const int64_t saved = book_.pos;
  book_.pos = start_pos_;
  for (;;) {
    const Record rec = book_.GetRecordParts();
    if (rec.opcode == kRecEof) break;
    if (!ReadValueRecord(rec.opcode, rec.data)) ReadOtherRecord(rec.opcode, rec.data);
  }
  book_.pos = saved;
  sheet_.nrows_ = nrows_;
  sheet_.ncols_ = ncols_;
}

bool SheetReader::ReadValueRecord(uint16_t rc, Bytes data) {
  if (rc == kRecNumber) {
    NeedAtLeast(data, 14);
    PutCell(LoadU16(data.data()), LoadU16(data.data() + 2), std::nullopt, "",
            LoadU16(data.data() + 4), LoadF64(data.data() + 6));
  } else if (rc == kRecRK) {
    NeedAtLeast(data, 6);
    // The check above covers row, column and XF only; UnpackRK raises when its own four bytes are
    // incomplete.
    PutCell(LoadU16(data.data()), LoadU16(data.data() + 2), std::nullopt, "",
            LoadU16(data.data() + 4), UnpackRK(ClampedSlice(data, 6, 10)));
  } else if (rc == kRecMulRK) {
    MulRK(data);
  } else if (rc == kRecLabel || rc == kRecRString) {
    Label(data, rc == kRecRString);
  } else if (rc == kRecLabelSST) {
    LabelSST(data);
  } else if (rc == kRecBoolErr) {
    NeedAtLeast(data, 8);
    const uint8_t value = static_cast<uint8_t>(data[6]);
    const uint8_t flag = static_cast<uint8_t>(data[7]);
    // The flag must be 0 (boolean) or 1 (error); the value byte becomes the cell's number in both
    // cases.
    if (flag > 1) RaiseText(ErrorKind::kIndexOutOfRange, "tuple index out of range");
    PutCell(LoadU16(data.data()), LoadU16(data.data() + 2), flag == 0 ? kCellBoolean : kCellError,
            "", LoadU16(data.data() + 4), value);
  } else if (IsFormula(rc)) {
    Formula(data, biff_version_);
  } else {
    return false;
  }
  return true;
}

void SheetReader::MulRK(Bytes data) {
  NeedAtLeast(data, 4);
  const int row = LoadU16(data.data());
  const int first = LoadU16(data.data() + 2);
  // The last column stands in the final two bytes, after the 6-byte pairs of XF and RK. With first
  // 2 and last 4, pairs start at 4, 10 and 16 and the record is 24 bytes long. A last below first
  // stores nothing.
  const int last = UnpackH(ClampedSlice(data, -2, static_cast<int64_t>(data.size())));
  int64_t p = 4;
  for (int col = first; col <= last; ++col) {
    const int xf = UnpackH(ClampedSlice(data, p, p + 2));
    const double v = UnpackRK(ClampedSlice(data, p + 2, p + 6));
    PutCell(row, col, std::nullopt, "", xf, v);
    p += 6;
  }
}

void SheetReader::Label(Bytes data, bool rich) {
  NeedAtLeast(data, 6);
  const int row = LoadU16(data.data());
  const int col = LoadU16(data.data() + 2);
  const int xf = LoadU16(data.data() + 4);
  std::string text;
  int64_t p;
  if (biff_version_ < 80) {
    // Called for its effect on book_.encoding, which the next line reads; the Unicode form needs
    // no encoding.
    if (book_.encoding.empty()) book_.DeriveEncoding();
    std::tie(text, p) = UnpackStringUpdatePos(data, 6, book_.encoding, 2);
  } else {
    std::tie(text, p) = UnpackUnicodeUpdatePos(data, 6, 2);
  }
  // The formatting runs of a rich string are checked, not kept.
  if (rich) {
    // Before BIFF 8 the run count is one byte and a run two; in BIFF 8 they are two and four. The
    // runs must end the record exactly: a BIFF 7 text of 3 bytes with 2 runs gives 6 + 2 + 3 + 1 +
    // 4 = 16 bytes. A plain label may have bytes left over.
    if (biff_version_ < 80) {
      const int runs = ByteAt(data, p);
      p += 1;
      for (int i = 0; i < runs; ++i, p += 2) NeedExactly(ClampedSlice(data, p, p + 2), 2);
    } else {
      const int runs = UnpackH(ClampedSlice(data, p, p + 2));
      p += 2;
      for (int i = 0; i < runs; ++i, p += 4) NeedExactly(ClampedSlice(data, p, p + 4), 4);
    }
    if (p != static_cast<int64_t>(data.size())) RaiseConsistency();
  }
  PutCell(row, col, kCellText, std::move(text), xf, 0);
}

void SheetReader::LabelSST(Bytes data) {
  NeedExactly(data, 10);
  const int row = LoadU16(data.data());
  const int col = LoadU16(data.data() + 2);
  int64_t index = LoadI32(data.data() + 6);
  const int64_t n = static_cast<int64_t>(book_.shared_strings->size());
  // A negative index counts from the end of the table: with 5 strings, -1 becomes 4, while -6
  // becomes -1 and raises. An empty table refuses every index.
  if (index < 0) index += n;
  if (index < 0 || index >= n) {
    RaiseText(ErrorKind::kIndexOutOfRange, "list index out of range");
  }
  PutSharedText(row, col, static_cast<uint32_t>(index));
}

void SheetReader::ReadOtherRecord(uint16_t rc, Bytes data) {
  const int bv = biff_version_;
  if (IsDimensions(rc)) {
    Dimensions(data);
  } else if (IsBof(rc)) {
    // An embedded substream (a chart, say) is skipped whole.
    NeedAtLeast(data, 4);
    // Without this loop the substream's own EOF would end Read early and lose the cells that
    // follow it.
    while (book_.GetRecordParts().opcode != kRecEof) {
    }
  } else if (rc == kRecDefColWidth || rc == kRecStandardWidth) {
    NeedAtLeast(data, 2);
  } else if (rc == kRecPane) {
    NeedAtLeast(data, 9);
  } else if (rc == kRecScl) {
    NeedExactly(data, 4);
  } else if (rc == kRecLabelRanges) {
    // Two lists stand back to back and must fill the record: one range and an empty list take 2 +
    // 8 + 2 = 12 bytes.
    int64_t p = CellRangeList(data, 0);
    p = CellRangeList(data, p);
    if (p != static_cast<int64_t>(data.size())) RaiseConsistency();
  } else if (rc == kRecArray) {
    NeedAtLeast(data, 14);
  } else if (rc == kRecShrFmla) {
    NeedAtLeast(data, 10);
  } else if (rc == kRecWindow2) {
    // A BIFF 8 record shorter than 14 bytes falls through to the older rule and still passes with
    // 9 or more.
    if (!(bv >= 80 && data.size() >= 14)) {
      if (bv < 30) RaiseConsistency();
      NeedAtLeast(data, 6);
      if (data.size() < 9) RaiseShort(3);
    }
  } else if (rc == kRecCountry) {
    book_.HandleCountry(data);
  } else if (rc == kRecNote) {
    HandleNote(data);
  } else if (rc == kRecObj) {
    HandleObj(data);
  } else if (rc == kRecTxo) {
    HandleTxo(data);
  } else if (rc == kRecHlink) {
    HandleHlink(data);
  } else if (rc == kRecQuicktip) {
    HandleQuicktip(data);
  } else if (bv < 46) {
    // From version 46 on, an id matched nowhere above is ignored.
    OldRecord(rc, data);
  }
}

}  // namespace ks::files::readers::xls
