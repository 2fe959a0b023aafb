// Records beside the cells: hyperlinks, their tool tips, comments, drawing
// objects and text boxes. Nothing of them is kept; their structure is walked
// and their texts decoded so that a damaged record refuses the workbook and
// the record loop goes on at the right record.
#include <string>

#include "files/readers/xls/codepage.h"
#include "files/readers/xls/strings.h"
#include "files/readers/xls/workbook.h"

namespace ks::files::readers::xls {
namespace {

// Walks the side records of a sheet field by field and throws when lengths, markers or texts do
// not fit. HandleHlink leaves the cell range of an accepted link in hyperlink_ranges_, and
// HandleQuicktip requires its record to match the latest one. HandleTxo and HandleNote may take
// further records from book_, which moves the stream position shared with the main record loop.
// They must therefore consume exactly the records that belong to them.
constexpr std::string_view kHlinkGuid{
    "\xD0\xC9\xEA\x79\xF9\xBA\xCE\x11\x8C\x82\x00\xAA\x00\x4B\xA9\x0B", 16};
constexpr std::string_view kHlinkMarker{"\x02\x00\x00\x00", 4};
constexpr std::string_view kUrlMoniker{
    "\xE0\xC9\xEA\x79\xF9\xBA\xCE\x11\x8C\x82\x00\xAA\x00\x4B\xA9\x0B", 16};
constexpr std::string_view kFileMoniker{
    "\x03\x03\x00\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16};
constexpr uint16_t kRecNote = 0x001C;

// Fixed-size field at p: its bytes, or the short-data error naming n.
Bytes Field(Bytes data, int64_t p, int64_t n) {
  Bytes b = ClampedSlice(data, p, p + n);
  // The slice is cut at the end of the data, so a field that does not fit shows up here as too
  // short.
  NeedExactly(b, static_cast<size_t>(n));
  return b;
}

// A u32 character count and that many UTF-16LE characters at p.
int64_t CountedUtf16(Bytes data, int64_t p) {
  const int64_t count = LoadU32(Field(data, p, 4).data());
  p += 4;
  DecodeUtf16Le(ClampedSlice(data, p, p + 2 * count));
  // Returns the declared end even if the slice was cut short, which lets HandleHlink catch the
  // overrun at its end. A count of 5 at offset 32 covers 36 to 46 and returns 46.
  return p + 2 * count;
}

}  // namespace

void SheetReader::HandleHlink(Bytes data) {
  // The fixed part is the range (8 bytes), the identifier (16), the marker (4) and the flags (4).
  NeedAtLeast(data, 32);
  if (data.substr(8, 16) != kHlinkGuid || data.substr(24, 4) != kHlinkMarker) {
    RaiseConsistency();
  }
  const int32_t flags = LoadI32(data.data() + 28);
  int64_t p = 32;
  // Either bit, or both, announces one string. The optional parts follow in a fixed order, so
  // testing the flags in another order would misplace p.
  if (flags & 0x14) p = CountedUtf16(data, p);
  if (flags & 0x80) p = CountedUtf16(data, p);
  if ((flags & 0x01) && !(flags & 0x100)) {
    const Bytes clsid = Field(data, p, 16);
    p += 16;
    if (clsid == kUrlMoniker) {
      const int64_t nbytes = LoadU32(Field(data, p, 4).data());
      p += 4;
      const std::string text = DecodeUtf16Le(ClampedSlice(data, p, p + nbytes));
      const size_t nul = text.find('\0');
      int64_t k = -1;
      if (nul != std::string::npos) {
        k = 0;  // characters (code points) before the NUL
        for (size_t i = 0; i < nul; ++i) {
          // The decoded text is UTF-8; bytes of the form 10xxxxxx continue a character and are not
          // counted.
          k += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        }
      }
      // The size covers the characters and their NUL, with or without 24 more bytes: 10 characters
      // allow 22 or 46. Without a NUL, k is -1 and the sizes allowed are 0 and 24.
      if (nbytes != 2 * k + 2 && nbytes != 2 * k + 26) RaiseConsistency();
      p += nbytes;
    } else if (clsid == kFileMoniker) {
      const Bytes head = Field(data, p, 6);
      const int64_t short_len = LoadI32(head.data() + 2);
      p += 6;
      p += short_len;
      p += 24;
      const int64_t size = LoadI32(Field(data, p, 4).data());
      p += 4;
      if (size != 0) {
        const int64_t xl = LoadI32(Field(data, p, 4).data());
        p += 4;
        p += 2;
        DecodeUtf16Le(ClampedSlice(data, p, p + xl));
        p += xl;
      }
    }
  } else if ((flags & 0x163) == 0x103) {
    p = CountedUtf16(data, p);
  }
  if (flags & 0x08) p = CountedUtf16(data, p);
  // p has moved by declared lengths, some of them without a bounds check, so the total is compared
  // with the record here.
  if (p > static_cast<int64_t>(data.size())) {
    RaiseText(ErrorKind::kWorkbook, "Bug or corrupt file, send copy of input file for debugging");
  }
  // Added after the checks have passed, so a tool tip is matched against an accepted link.
  hyperlink_ranges_.push_back({LoadU16(data.data()), LoadU16(data.data() + 2),
                               LoadU16(data.data() + 4), LoadU16(data.data() + 6)});
}

void SheetReader::HandleQuicktip(Bytes data) {
  NeedAtLeast(data, 10);
  const std::array<uint16_t, 4> range{LoadU16(data.data() + 2), LoadU16(data.data() + 4),
                                      LoadU16(data.data() + 6), LoadU16(data.data() + 8)};
  if (LoadU16(data.data()) != 0x0800 || hyperlink_ranges_.empty() ||
      hyperlink_ranges_.back() != range || data[data.size() - 1] != 0 ||
      data[data.size() - 2] != 0) {
    RaiseConsistency();
  }
  DecodeUtf16Le(ClampedSlice(data, 10, static_cast<int64_t>(data.size()) - 2));
}

void SheetReader::HandleObj(Bytes data) {
  if (biff_version_ < 80) return;
  const int64_t len = static_cast<int64_t>(data.size());
  bool list_box_ends = false;
  int64_t pos = 0;
  while (pos < len) {
    const Bytes head = Field(data, pos, 4);
    const int type = LoadU16(head.data());
    const int64_t size = LoadU16(head.data() + 2);
    // A record that does not open with this subrecord is passed over without further checks.
    if (pos == 0 && !(type == 0x15 && size == 18)) return;
    if (type == 0x15) {
      if (pos != 0) RaiseConsistency();
      const Bytes common = Field(data, pos + 4, 6);
      // Remembered for a later type 0x13: with this bit set that subrecord ends the walk,
      // otherwise it is stepped over by its size.
      list_box_ends = (LoadU16(common.data() + 4) & 0x0100) != 0;
    } else if (type == 0x00) {
      for (int64_t i = pos; i < len; ++i) {
        if (data[static_cast<size_t>(i)] != 0) {
          RaiseText(ErrorKind::kWorkbook, "Unexpected data at end of OBJECT record");
        }
      }
      return;
    } else if (type == 0x0C) {
      Field(data, pos + 8, 10);
    } else if (type == 0x13 && list_box_ends) {
      return;
    }
    // The size leaves out the 4-byte head, so the opening subrecord of size 18 puts the next one
    // at 22.
    pos += size + 4;
  }
}

void SheetReader::HandleTxo(Bytes data) {
  if (biff_version_ < 80) return;
  NeedAtLeast(data, 16);
  const int64_t chars = LoadU16(data.data() + 10);
  const int64_t run_bytes = LoadU16(data.data() + 12);
  int64_t read = 0;
  // The text lies in CONTINUE records, which have their own option byte. A 21-byte body holds 20
  // characters with option 0 and 10 with a nonzero option. With no characters announced, no record
  // is taken.
  while (read < chars) {
    const Record rec = book_.GetRecordParts();
    if (rec.opcode != kRecContinue) RaiseConsistency();
    const int64_t len = static_cast<int64_t>(rec.data.size());
    const uint8_t option = ByteAt(rec.data, 0);
    int64_t count = len - 1;
    if (option != 0) {
      if ((len - 1) % 2 != 0) RaiseConsistency();
      count = (len - 1) / 2;
    }
    const int64_t end = UnpackUnicodeUpdatePos(rec.data, 0, 2, count).second;
    if (end != len) RaiseConsistency();
    read += count;
  }
  int64_t runs_read = 0;
  // The formatting runs follow in CONTINUE records of their own, in units of 8 bytes. Left unread,
  // they would reach the main record loop.
  while (runs_read < run_bytes) {
    const Record rec = book_.GetRecordParts();
    if (rec.opcode != kRecContinue || rec.data.size() % 8 != 0) RaiseConsistency();
    runs_read += static_cast<int64_t>(rec.data.size());
  }
}

void SheetReader::HandleNote(Bytes data) {
  if (biff_version_ >= 80) {
    NeedAtLeast(data, 8);
    const int64_t end = UnpackUnicodeUpdatePos(data, 8, 2).second;
    const int64_t len = static_cast<int64_t>(data.size());
    // One spare byte after the text is accepted.
    if (end != len && end + 1 != len) RaiseConsistency();
    return;
  }
  NeedAtLeast(data, 6);
  const int64_t total = LoadU16(data.data() + 4);
  std::string text(data.substr(6));
  if (static_cast<int64_t>(text.size()) > total) RaiseConsistency();
  // Long notes go on in further NOTE records, marked by row 0xFFFF and giving their own text
  // length. A total of 3000 with 2048 bytes here needs 952 more; going past the total is refused.
  while (static_cast<int64_t>(text.size()) < total) {
    const Record rec = book_.GetRecordParts();
    if (rec.opcode != kRecNote) RaiseConsistency();
    NeedAtLeast(rec.data, 6);
    if (LoadU16(rec.data.data()) != 0xFFFF || LoadU16(rec.data.data() + 4) != rec.data.size() - 6) {
      RaiseConsistency();
    }
    text.append(rec.data.substr(6));
    if (static_cast<int64_t>(text.size()) > total) RaiseConsistency();
  }
  // The bytes are joined before decoding, so a character split between two records is decoded
  // whole.
  if (book_.encoding.empty()) book_.DeriveEncoding();
  DecodeWith(text, book_.encoding);
}

}  // namespace ks::files::readers::xls
