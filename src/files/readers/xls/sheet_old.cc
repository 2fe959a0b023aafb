// FORMULA results and the records of BIFF 2 to 4 sheets, with the BIFF 2
// rule that turns cell attribute bytes into XF indexes.
#include <string>

#include "files/readers/xls/codepage.h"
#include "files/readers/xls/strings.h"
#include "files/readers/xls/workbook.h"

namespace ks::files::readers::xls {
namespace {

// Turns FORMULA results and old cell records into PutCell calls and passes workbook-wide records
// on to book_. BIFF 2 cells carry three attribute bytes, which FixedBIFF2XFIndex maps to an XF
// index, adding entries to the book's tables when the file has no XF records of its own. That step
// can change the version in both the reader and the book from 21 to 20. A text result is not in
// the FORMULA record, so Formula reads ahead in the shared stream for its STRING record.
constexpr uint16_t kRecString = 0x0207;
constexpr uint16_t kRecString2 = 0x0007;
constexpr uint16_t kRecArray = 0x0221;
constexpr uint16_t kRecShrFmla = 0x04BC;
constexpr uint16_t kRecArray2 = 0x0021;
constexpr uint16_t kRecTableOp = 0x0236;
constexpr uint16_t kRecTableOp2 = 0x0037;
constexpr uint16_t kRecTableOpBiff2 = 0x0036;

constexpr int kBiff20XfSeedCount = 16;
constexpr std::string_view kBiff20SeedAttrs{"\x40\x00\x00", 3};

}  // namespace

void SheetReader::Formula(Bytes data, int version) {
  NeedAtLeast(data, 16);
  const int row = LoadU16(data.data());
  const int col = LoadU16(data.data() + 2);
  int xf;
  Bytes result;
  if (version < 30) {
    // Below version 30 three attribute bytes stand where later versions have a 2-byte XF index, so
    // the result starts one byte further on.
    xf = FixedBIFF2XFIndex(data.substr(4, 3));
    result = data.substr(7, 8);
  } else {
    xf = LoadU16(data.data() + 4);
    result = data.substr(6, 8);
  }
  const auto rb = [&](int i) { return static_cast<uint8_t>(result[i]); };
  // The 8 bytes are a double unless the top two are both 0xFF; in that case the first byte tells
  // the kind of result.
  if (!(rb(6) == 0xFF && rb(7) == 0xFF)) {
    PutCell(row, col, std::nullopt, "", xf, LoadF64(result.data()));
    return;
  }
  switch (rb(0)) {
    case 1:
      PutCell(row, col, kCellBoolean, "", xf, rb(2));
      return;
    case 2:
      PutCell(row, col, kCellError, "", xf, rb(2));
      return;
    case 3:
      PutCell(row, col, kCellText, "", xf, 0);
      return;
    case 0:
      break;
    default:
      Raise(ErrorKind::kWorkbook, "unexpected special case (0x%02x) in FORMULA", rb(0));
  }
  // At most one array, shared formula or table record may stand between FORMULA and its STRING.
  // Both are consumed here, so the main loop does not meet them.
  Record rec = book_.GetRecordParts();
  if (rec.opcode != kRecString && rec.opcode != kRecString2) {
    switch (rec.opcode) {
      case kRecArray:
        NeedAtLeast(rec.data, 14);
        break;
      case kRecShrFmla:
        NeedAtLeast(rec.data, 10);
        break;
      case kRecArray2:
      case kRecTableOp:
      case kRecTableOp2:
      case kRecTableOpBiff2:
        break;
      default:
        Raise(ErrorKind::kWorkbook,
              "Expected SHRFMLA, ARRAY, TABLEOP* or STRING record; found 0x%04x", rec.opcode);
    }
    rec = book_.GetRecordParts();
    if (rec.opcode != kRecString && rec.opcode != kRecString2) {
      Raise(ErrorKind::kWorkbook, "Expected STRING record; found 0x%04x", rec.opcode);
    }
  }
  PutCell(row, col, kCellText, StringRecordContents(rec.data), xf, 0);
}

// Collects pieces until the announced number of characters is reached: with 10 expected and 6
// found, a CONTINUE has to bring exactly 4. Reading stops as soon as the count fits, so the next
// record stays in the stream.
std::string SheetReader::StringRecordContents(Bytes data) {
  const int prefix = biff_version_ < 30 ? 1 : 2;
  const int64_t expected = LenPrefix(data, 0, prefix);
  const bool biff8 = biff_version_ >= 80;
  if (!biff8 && book_.encoding.empty()) book_.DeriveEncoding();
  std::string text;
  int64_t found = 0;
  Bytes piece = ClampedSlice(data, prefix, static_cast<int64_t>(data.size()));
  while (true) {
    std::string part;
    if (biff8) {
      // In version 80 each piece has its own option byte, so a text may change between one and two
      // bytes per character at a CONTINUE.
      const uint8_t option = ByteAt(piece, 0);
      Bytes chars = piece.substr(1);
      part = (option & 0x01) ? DecodeWith(chars, "utf_16_le") : Latin1(chars);
    } else {
      part = DecodeWith(piece, book_.encoding);
    }
    for (unsigned char ch : part) found += (ch & 0xC0) != 0x80;  // code points
    text += part;
    if (found == expected) return text;
    if (found > expected) {
      Raise(ErrorKind::kWorkbook, "STRING/CONTINUE: expected %d chars, found %d", expected, found);
    }
    const Record rec = book_.GetRecordParts();
    if (rec.opcode != kRecContinue) {
      Raise(ErrorKind::kWorkbook, "Expected CONTINUE record; found record-type 0x%04X", rec.opcode);
    }
    piece = rec.data;
  }
}

int SheetReader::FixedBIFF2XFIndex(Bytes attrs) {
  if (biff_version_ == 21) {
    if (!book_.xf_format_keys.empty()) {
      // The low six bits are the index. 63 means that it did not fit, and the value of the last
      // IXFE record is used instead.
      const int xf = static_cast<uint8_t>(attrs[0]) & 0x3F;
      if (xf != 63) return xf;
      if (!has_ixfe_) {
        RaiseText(ErrorKind::kWorkbook,
                  "BIFF2 cell record has XF index 63 but no preceding IXFE record.");
      }
      return ixfe_;
    }
    // No XF records came before the cells, so the file is treated as version 20 from now on.
    // Without this change, the entries inserted below would make the next call take the branch for
    // real XF records.
    biff_version_ = 20;
    book_.biff_version = 20;
  }
  if ((static_cast<uint8_t>(attrs[0]) & 0x3F) != 0) RaiseConsistency();
  // Cells with the same three bytes share one XF entry.
  if (auto it = cell_attr_xf_.find(attrs); it != cell_attr_xf_.end()) return it->second;
  if (book_.xf_format_keys.empty()) {
    // The seeds take indexes 0 to 15, so the first attributes met in a cell get index 16.
    for (int i = 0; i < kBiff20XfSeedCount; ++i) InsertNewBIFF20XF(kBiff20SeedAttrs);
  }
  return InsertNewBIFF20XF(attrs);
}

int SheetReader::InsertNewBIFF20XF(Bytes attrs) {
  NeedExactly(attrs, 3);
  const int index = static_cast<int>(book_.xf_format_keys.size());
  const int key = static_cast<uint8_t>(attrs[1]) & 0x3F;
  book_.xf_format_keys.push_back(key);
  // A format already known keeps its kind; emplace adds an unknown one just for a key that is
  // missing.
  const int kind = book_.format_map.emplace(key, kFormatUnknown).first->second;
  // Extended up to the new index, with any gap filled as number, before the slot is written.
  if (book_.xf_type_map.size() < static_cast<size_t>(index) + 1) {
    book_.xf_type_map.resize(static_cast<size_t>(index) + 1, kCellNumber);
  }
  book_.xf_type_map[static_cast<size_t>(index)] =
      static_cast<uint8_t>(CellTypeFromFormatType(kind));
  // Overwrites an equal key, so a cell whose bytes match the seeds gets its own later index, not a
  // seed's.
  cell_attr_xf_[std::string(attrs)] = index;
  return index;
}

void SheetReader::OldRecord(uint16_t rc, Bytes data) {
  switch (rc) {
    case 0x0002:  // INTEGER
      // Row and column take 4 bytes, attributes 3 and the value 2; NUMBER has an 8-byte value and
      // so needs 15.
      NeedExactly(data, 9);
      PutCell(LoadU16(data.data()), LoadU16(data.data() + 2), std::nullopt, "",
              FixedBIFF2XFIndex(data.substr(4, 3)), LoadU16(data.data() + 7));
      return;
    case 0x0003:  // NUMBER
      NeedExactly(data, 15);
      PutCell(LoadU16(data.data()), LoadU16(data.data() + 2), std::nullopt, "",
              FixedBIFF2XFIndex(data.substr(4, 3)), LoadF64(data.data() + 7));
      return;
    case 0x0004: {  // LABEL
      NeedAtLeast(data, 7);
      const int xf = FixedBIFF2XFIndex(data.substr(4, 3));
      // These files may reach their first text before a CODEPAGE record has set the encoding.
      if (book_.encoding.empty()) book_.DeriveEncoding();
      PutCell(LoadU16(data.data()), LoadU16(data.data() + 2), kCellText,
              UnpackString(data, 7, book_.encoding, 1), xf, 0);
      return;
    }
    case 0x0005: {  // BOOLERR
      NeedExactly(data, 9);
      const int xf = FixedBIFF2XFIndex(data.substr(4, 3));
      const uint8_t value = static_cast<uint8_t>(data[7]);
      const uint8_t flag = static_cast<uint8_t>(data[8]);
      // The flag tells a boolean (0) from an error code (1); other values are refused.
      if (flag > 1) RaiseText(ErrorKind::kIndexOutOfRange, "tuple index out of range");
      PutCell(LoadU16(data.data()), LoadU16(data.data() + 2), flag == 0 ? kCellBoolean : kCellError,
              "", xf, value);
      return;
    }
    case 0x001E:
    case 0x041E:
      book_.HandleFormat(data, rc);
      return;
    case 0x0043:
    case 0x0243:
    case 0x0443:
      book_.HandleXF(data);
      return;
    case 0x0293:  // STYLE
      // The first STYLE triggers the XF epilogue; the flag keeps later ones from running it again.
      if (!book_.xf_epilogue_done) book_.XfEpilogue();
      return;
    case 0x0022:
      book_.HandleDatemode(data);
      return;
    case 0x0042:
      book_.HandleCodepage(data);
      return;
    case 0x005C:
      book_.HandleWriteaccess(data);
      return;
    case 0x002F:
      RaiseText(ErrorKind::kWorkbook, "Workbook is encrypted");
    case 0x0044:  // IXFE
      NeedExactly(data, 2);
      // Stays in force for later cells with index 63 until another IXFE replaces it.
      ixfe_ = LoadU16(data.data());
      has_ixfe_ = true;
      return;
    case 0x0056:  // BUILTINFMTCOUNT
      NeedAtLeast(data, 2);
      return;
    case 0x003E:  // WINDOW2 (BIFF 2)
      // Two field groups are checked in turn, so the message names the one that is short: 9 bytes
      // report 5, 12 bytes report 3.
      if (data.size() < 10) RaiseShort(5);
      if (data.size() < 13) RaiseShort(3);
      return;
    default:
      return;
  }
}

}  // namespace ks::files::readers::xls
