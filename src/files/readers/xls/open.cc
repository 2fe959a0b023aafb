// Opening a workbook: format inspection, the workbook stream, the record
// stream and BOF records, and the sheet slots.
#include <absl/strings/ascii.h>
#include <absl/strings/str_replace.h>
#include <zip.h>

#include <algorithm>
#include <memory>
#include <string>

#include "files/core/text_forms.h"
#include "files/readers/xls/compdoc.h"
#include "files/readers/xls/workbook.h"

namespace ks::files::readers::xls {
namespace {

// Turns the bytes of a file into a Book. Open picks the workbook stream, from a compound document
// or the bare bytes, and refuses ZIP packages by name. A BookState then walks that stream through
// one shared position, pos, which the record readers move forward and GetSheet can set. The
// version returned by GetBOF decides the route: a single sheet, sheets embedded in the globals, or
// globals followed by separately placed sheets. Finished sheets move into the Book together with
// the shared strings their cells refer to.
constexpr std::string_view kBofPrefix = "Unsupported format, or corrupt file: ";
constexpr int kStreamGlobals = 0x0005;
constexpr int kStreamWorksheet = 0x0010;
constexpr int kStreamWorkspace = 0x0100;

// Cell storage budget: a few small records can claim far-off cells (and
// several sheet entries can point at the same records), so the rows and
// cells stored for a workbook are capped by the file's size. A sound file
// needs at least 12 bytes per cell record, which reaches at most 256 slots.
constexpr int64_t kMinCellSlots = 4'194'304;
// At 32 slots per byte the floor of 4,194,304 covers files up to 131,072 bytes. The densest case
// named above, 256 slots from 12 bytes, is about 21 per byte and stays below the rate.
constexpr int64_t kCellSlotsPerByte = 32;

[[noreturn]] void RaiseBof(std::string detail) {
  RaiseText(ErrorKind::kWorkbook, std::string(kBofPrefix) + detail);
}

struct ZipDeleter {
  // Discards instead of closing, as there is nothing to write back.
  void operator()(zip_t* z) const { zip_discard(z); }
};

// A ZIP-based office file is refused with a message naming what it is.
void InspectZip(std::string_view data) {
  zip_error_t error;
  zip_error_init(&error);
  // The 0 leaves the buffer with the caller: libzip reads it in place and does not free it, so
  // data has to outlive the archive.
  zip_source_t* src = zip_source_buffer_create(data.data(), data.size(), 0, &error);
  if (src == nullptr) {
    zip_error_fini(&error);
    RaiseText(ErrorKind::kBadArchive, "File is not a zip file");
  }
  std::unique_ptr<zip_t, ZipDeleter> archive(zip_open_from_source(src, ZIP_RDONLY, &error));
  zip_error_fini(&error);
  if (!archive) {
    // A successful open hands src to the archive; after a failed one it still belongs to this
    // function and is freed here.
    zip_source_free(src);
    RaiseText(ErrorKind::kBadArchive, "File is not a zip file");
  }
  bool xlsx = false, xlsb = false, ods = false;
  const zip_int64_t n = zip_get_num_entries(archive.get(), 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    const char* raw = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    if (raw == nullptr) continue;
    // Separators and case are evened out before comparing, so XL\Workbook.xml counts as
    // xl/workbook.xml.
    std::string name = absl::StrReplaceAll(raw, {{"\\", "/"}});
    absl::AsciiStrToLower(&name);
    xlsx = xlsx || name == "xl/workbook.xml";
    xlsb = xlsb || name == "xl/workbook.bin";
    ods = ods || name == "content.xml";
  }
  // Tested after the whole listing is read, so the message follows this order of precedence and
  // not the order of entries. Every path through the function throws.
  if (xlsx) RaiseText(ErrorKind::kWorkbook, "Excel xlsx file; not supported");
  if (xlsb) RaiseText(ErrorKind::kWorkbook, "Excel 2007 xlsb file; not supported");
  if (ods) RaiseText(ErrorKind::kWorkbook, "Openoffice.org ODS file; not supported");
  RaiseText(ErrorKind::kWorkbook, "Unknown ZIP file; not supported");
}

// Gives the payload size a BOF is zero-filled to, so GetBOF can read its fields from a shorter
// record. A result of 0 means that the opcode is no BOF.
int BofPaddedLength(uint32_t opcode) {
  switch (opcode) {
    case 0x0009:
      return 4;
    case 0x0209:
      return 6;
    case 0x0409:
      return 6;
    case 0x0809:
      return 8;
    default:
      return 0;
  }
}

}  // namespace

BookState::BookState(Bytes mem_in, int64_t base_in) : mem(mem_in), base(base_in), pos(base_in) {
  InitialiseFormatInfo();
}

// Positions follow the reader's byte-range rule: a (damaged) negative
// position counts back from the end of the stream's bytes.
void BookState::SpendCellSlots(int64_t n) {
  // The budget is shared by all sheets of the workbook. Using it up exactly is allowed; the next
  // slot raises.
  cell_slots_left -= n;
  if (cell_slots_left < 0) {
    RaiseText(ErrorKind::kWorkbook, "too many cells for a workbook of this size");
  }
}

uint32_t BookState::Get2Bytes() {
  const Bytes b = ClampedSlice(mem, pos, pos + 2);
  // Moves by the bytes really there, so a single last byte is consumed even though the end marker
  // is returned.
  pos += static_cast<int64_t>(b.size());
  if (b.size() < 2) return kEndMarker;
  return LoadU16(b.data());
}

Record BookState::GetRecordParts() {
  const Bytes header = ClampedSlice(mem, pos, pos + 4);
  NeedExactly(header, 4);
  Record rec;
  rec.opcode = LoadU16(header.data());
  const uint16_t length = LoadU16(header.data() + 2);
  // A body cut off by the end of the stream is shortened here, not refused; the handlers check its
  // size. pos still moves by the declared length: a record at 100 with length 8 has its data at
  // 104 and leaves pos at 112.
  rec.data = ClampedSlice(mem, pos + 4, pos + 4 + length);
  pos += 4 + length;
  return rec;
}

std::optional<Bytes> BookState::GetRecordPartsConditional(uint16_t opcode) {
  const Bytes header = ClampedSlice(mem, pos, pos + 4);
  NeedExactly(header, 4);
  // On a mismatch pos has not moved, so the caller's next read gets this same record. A stream
  // that ends here throws instead of returning nullopt.
  if (LoadU16(header.data()) != opcode) return std::nullopt;
  return GetRecordParts().data;
}

// Returns the version, or 0 when the version field is unknown but the stream type is acceptable;
// Open turns that 0 into an error. On success pos stands just after the BOF.
int BookState::GetBOF(int required) {
  const int64_t saved = pos;
  const uint32_t opcode = Get2Bytes();
  if (opcode == kEndMarker) RaiseBof("Expected BOF record; met end of file");
  const int padded = BofPaddedLength(opcode);
  if (padded == 0) {
    RaiseBof("Expected BOF record; found " +
             files::core::ReprBytes(ClampedSlice(mem, saved, saved + 8)));
  }
  const uint32_t length = Get2Bytes();
  if (length == kEndMarker) RaiseBof("Incomplete BOF record[1]; met end of file");
  if (length < 4 || length > 20) {
    RaiseBof(absl::StrFormat("Invalid length (%d) for BOF record type 0x%04x", length, opcode));
  }
  Bytes got = ClampedSlice(mem, pos, pos + length);
  pos += static_cast<int64_t>(got.size());
  if (got.size() < length) RaiseBof("Incomplete BOF record[2]; met end of file");
  std::string data(got);
  // Missing fields read as zero. An 0x0809 record with the 4 bytes 00 05 10 00 has version field
  // 0x0500 and year 0, which gives version 50.
  if (data.size() < static_cast<size_t>(padded)) data.resize(padded, '\0');
  const int version_field = LoadU16(data.data());
  const int stream_type = LoadU16(data.data() + 2);
  int build = 0, year = 0;
  int version = 0;
  switch (opcode) {
    case 0x0009:
      version = 21;
      break;
    case 0x0209:
      version = 30;
      break;
    case 0x0409:
      version = 40;
      break;
    default: {
      build = LoadU16(data.data() + 4);
      year = LoadU16(data.data() + 6);
      if (version_field == 0x0600) {
        version = 80;
      } else if (version_field == 0x0500) {
        version = (year < 1994 || build == 2412 || build == 3218 || build == 3321) ? 50 : 70;
      } else if (version_field == 0x0000 || version_field == 0x0007 || version_field == 0x0200) {
        version = 21;
      } else if (version_field == 0x0300) {
        version = 30;
      } else if (version_field == 0x0400) {
        version = 40;
      }
    }
  }
  // Version 45 has no version field of its own; it is a version 40 BOF with the workspace stream
  // type.
  if (version == 40 && stream_type == kStreamWorkspace) version = 45;
  if ((required == kStreamGlobals && stream_type == kStreamGlobals) ||
      (version == 45 && stream_type == kStreamWorkspace)) {
    return version;
  }
  if (stream_type == required) return version;
  // Old files start directly with a worksheet, so this is accepted even when Open asks for
  // globals.
  if (version < 50 && stream_type == kStreamWorksheet) return version;
  if (version >= 50 && stream_type == kStreamWorkspace) {
    RaiseBof("Workspace file -- no spreadsheet data");
  }
  RaiseBof(
      absl::StrFormat("BOF not workbook/worksheet: op=0x%04x vers=0x%04x strm=0x%04x build=%d "
                      "year=%d -> BIFF%d",
                      opcode, version_field, stream_type, build, year, version));
}

// Needs the name and slot at index to exist. HandleSheethdr passes move as false because pos is
// already at the sheet's BOF.
void BookState::GetSheet(int index, bool move) {
  if (move) pos = sh_abs_posn[static_cast<size_t>(index)];
  GetBOF(kStreamWorksheet);
  Sheet sheet;
  sheet.name_ = sheet_names[static_cast<size_t>(index)];
  const int max_rows = biff_version == 80 ? 65536 : 16384;
  SheetReader reader(*this, sheet, pos, biff_version, max_rows, 256);
  reader.Read();
  // Stored after Read has returned, so a throw leaves the slot as it was.
  sheet_list[static_cast<size_t>(index)] = std::move(sheet);
}

Book Open(std::string_view data) {
  if (data.empty()) {
    RaiseText(ErrorKind::kWrongType, "expected str, bytes or os.PathLike object, not NoneType");
  }
  const bool is_compdoc = data.substr(0, 8) == CompDoc::kSignature;
  if (!is_compdoc && data.size() >= 4 && data.substr(0, 4) == "PK\x03\x04") {
    InspectZip(data);
  }

  LocatedStream stream;
  if (is_compdoc) {
    CompDoc doc(data);
    bool found = false;
    for (std::string_view name : {"Workbook", "Book"}) {
      std::optional<LocatedStream> s = doc.LocateNamedStream(name);
      // An empty stream counts as missing, so an empty Workbook still lets Book be tried.
      if (s && !s->data().empty()) {
        stream = std::move(*s);
        found = true;
        break;
      }
    }
    if (!found) {
      RaiseText(ErrorKind::kWorkbook, "Can't find workbook in OLE2 compound document");
    }
  } else {
    stream.mem = data;
  }

  BookState book(stream.data(), stream.base);
  book.cell_slots_left =
      std::max(kMinCellSlots, kCellSlotsPerByte * static_cast<int64_t>(data.size()));
  const int version = book.GetBOF(kStreamGlobals);
  if (version == 0) RaiseText(ErrorKind::kWorkbook, "Can't determine file's BIFF version");
  // Set before any further record is read, because the handlers choose their layouts by it.
  book.biff_version = version;
  if (version == 21 || version == 30 || version == 40) {
    book.sheet_names = {"Sheet 1"};
    // The sheet starts at the BOF just read, so GetSheet goes back and reads that BOF again.
    book.sh_abs_posn = {book.base};
    book.sheet_visibility = {0};
    book.sheet_list.resize(1);
    book.GetSheet(0, true);
  } else if (version == 45) {
    // HandleSheethdr reads the sheets during this call and appends their slots.
    book.ParseGlobals();
  } else {
    book.ParseGlobals();
    book.sheet_list.assign(book.sheet_names.size(), std::nullopt);
    for (size_t i = 0; i < book.sheet_names.size(); ++i) {
      book.GetSheet(static_cast<int>(i), true);
    }
  }

  Book result;
  result.date_mode_ = book.datemode;
  // Taken from book, not from the local version, since reading a BIFF 2 sheet can change 21 to 20.
  result.biff_version_ = book.biff_version;
  for (auto& slot : book.sheet_list) {
    if (!slot) continue;
    // Text cells may hold just an index into this table, so the sheet needs it after book is gone.
    slot->shared_strings_ = book.shared_strings;
    result.sheets_.push_back(std::move(*slot));
  }
  return result;
}

std::vector<std::string> Book::SheetNames() const {
  std::vector<std::string> names;
  for (const Sheet& s : sheets_) names.push_back(s.Name());
  return names;
}

xls::Cell Sheet::Cell(int row, int col) const {
  xls::Cell out;
  // Rows can differ in length, so row and column are checked separately; a position outside them
  // gives a default cell, not an error.
  if (row < 0 || col < 0 || static_cast<size_t>(row) >= rows_.size()) return out;
  const auto& cells = rows_[static_cast<size_t>(row)];
  if (static_cast<size_t>(col) >= cells.size()) return out;
  const Stored& s = cells[static_cast<size_t>(col)];
  out.type = s.type;
  out.number = s.number;
  if (s.type == kCellText && s.text != kNoText) {
    // The flag bit chooses the table and the remaining bits are the index: flag plus 5 is shared
    // string 5, a plain 5 is the sheet's own text 5.
    if (s.text & kSharedText) {
      out.text = (*shared_strings_)[s.text & ~kSharedText];
    } else {
      out.text = texts_[s.text];
    }
  }
  return out;
}

}  // namespace ks::files::readers::xls
