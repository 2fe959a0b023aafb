// The workbook globals: the records between the workbook's BOF and the first
// EOF that list the sheets, settle the encoding and date system, carry the
// shared string table and the formats, and refuse encrypted workbooks.
#include <string>
#include <vector>

#include "files/readers/xls/codepage.h"
#include "files/readers/xls/strings.h"
#include "files/readers/xls/workbook.h"

namespace ks::files::readers::xls {
namespace {

// Reads the workbook-level records from the shared stream position up to EOF and sends them by
// opcode to handlers that check them and store in BookState what later steps need. Text below
// version 80 depends on encoding, so handlers that decode names call DeriveEncoding first, and a
// user name met too early waits in raw_user_name. BOUNDSHEET fills three parallel lists from which
// Open, or HandleSheethdr for embedded sheets, reads the sheets. NAME records are checked against
// EXTERNSHEET at EOF, when both lists are complete.
constexpr uint16_t kRecExternsheet = 0x0017;
constexpr uint16_t kRecName = 0x0018;
constexpr uint16_t kRecDatemode = 0x0022;
constexpr uint16_t kRecExternname = 0x0023;
constexpr uint16_t kRecFilepass = 0x002F;
constexpr uint16_t kRecCodepage = 0x0042;
constexpr uint16_t kRecWriteaccess = 0x005C;
constexpr uint16_t kRecBoundsheet = 0x0085;
constexpr uint16_t kRecCountry = 0x008C;
constexpr uint16_t kRecSheetsoffset = 0x008E;
constexpr uint16_t kRecSheethdr = 0x008F;
constexpr uint16_t kRecXF = 0x00E0;
constexpr uint16_t kRecSST = 0x00FC;
constexpr uint16_t kRecSupbook = 0x01AE;
constexpr uint16_t kRecFormat = 0x041E;

constexpr int kUnicodeCodepage = 1200;

// Narrows the half-open range from both ends; input made of spaces alone ends with start equal to
// end and gives an empty string. NUL is not in the set, so a zero byte stops the trimming.
std::string StripAsciiSpace(Bytes b) {
  auto is_space = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  };
  size_t start = 0, end = b.size();
  while (start < end && is_space(b[start])) ++start;
  while (end > start && is_space(b[end - 1])) --end;
  return std::string(b.substr(start, end - start));
}

}  // namespace

void BookState::ParseGlobals() {
  // The loop is left through EOF or a throw: a stream that stops without EOF fails in
  // GetRecordParts, which needs a full 4-byte header.
  while (true) {
    const Record rec = GetRecordParts();
    const Bytes data = rec.data;
    switch (rec.opcode) {
      case kRecEof:
        XfEpilogue();
        NamesEpilogue();
        if (encoding.empty()) DeriveEncoding();
        return;
      case kRecExternsheet:
        HandleExternsheet(data);
        break;
      case kRecName:
        HandleName(data);
        break;
      case kRecDatemode:
        HandleDatemode(data);
        break;
      case kRecExternname:
        HandleExternname(data);
        break;
      case kRecFilepass:
        // RaiseText does not return, so this case cannot run on into HandleCodepage.
        RaiseText(ErrorKind::kWorkbook, "Workbook is encrypted");
      case kRecCodepage:
        HandleCodepage(data);
        break;
      case kRecWriteaccess:
        HandleWriteaccess(data);
        break;
      case kRecBoundsheet:
        HandleBoundsheet(data);
        break;
      case kRecCountry:
        HandleCountry(data);
        break;
      case kRecSheetsoffset:
        NeedExactly(data, 4);
        sheets_offset = LoadI32(data.data());
        has_sheets_offset = true;
        break;
      case kRecSheethdr:
        HandleSheethdr(data);
        break;
      case kRecXF:
        HandleXF(data);
        break;
      case kRecSST:
        HandleSST(data);
        break;
      case kRecSupbook:
        HandleSupbook(data);
        break;
      case kRecFormat:
        HandleFormat(data, rec.opcode);
        break;
      default:
        break;
    }
  }
}

void BookState::HandleCodepage(Bytes data) {
  codepage = UnpackH(ClampedSlice(data, 0, 2));
  has_codepage = true;
  DeriveEncoding();
}

std::string BookState::DeriveEncoding() {
  if (has_codepage) {
    if (std::optional<std::string> name = CodecForCodepage(codepage)) {
      encoding = *name;
    } else if (biff_version < 80) {
      encoding = "unknown_codepage_" + std::to_string(codepage);
    } else {
      // From version 80 on, an unmapped codepage is replaced by 1200 instead of being carried on
      // as a made-up name.
      codepage = kUnicodeCodepage;
      encoding = "utf_16_le";
    }
  } else if (biff_version >= 80) {
    codepage = kUnicodeCodepage;
    has_codepage = true;
  } else {
    encoding = "iso-8859-1";
  }
  if (!(has_codepage && codepage == kUnicodeCodepage)) {
    Decode("trial", encoding);
  }
  if (raw_user_name) {
    const Bytes raw = *raw_user_name;
    // Cleared before the unpack, so the stored name is checked once although DeriveEncoding runs
    // again for later records.
    raw_user_name.reset();
    UnpackString(raw, 0, encoding, 1);
  }
  return encoding;
}

void BookState::HandleBoundsheet(Bytes data) {
  DeriveEncoding();
  int64_t position;
  int visibility = 0;
  std::string name;
  if (biff_version == 45) {
    name = UnpackString(data, 0, encoding, 1);
    // Version 45 entries hold no position. The first sheet takes the SHEETSOFFSET value, which
    // must have come earlier; later ones get -1, which is never used to seek because their data is
    // reached through SHEETHDR.
    if (sheet_names.empty()) {
      if (!has_sheets_offset) {
        RaiseText(ErrorKind::kMissingAttribute, "'Book' object has no attribute '_sheetsoffset'");
      }
      position = sheets_offset + base;
    } else {
      position = -1;
    }
  } else {
    NeedAtLeast(data, 6);
    // The stored position counts from the start of the workbook stream: with base 512, a stored
    // 1000 becomes 1512.
    position = LoadI32(data.data()) + base;
    visibility = static_cast<uint8_t>(data[4]);
    const int sheet_type = static_cast<uint8_t>(data[5]);
    name = biff_version >= 80 ? UnpackUnicode(data, 6, 1) : UnpackString(data, 6, encoding, 1);
    // Nothing has been pushed yet, so leaving here keeps the three lists the same length.
    if (sheet_type != 0) return;  // macro sheets, charts, modules
  }
  sheet_names.push_back(std::move(name));
  sh_abs_posn.push_back(position);
  sheet_visibility.push_back(visibility);
}

void BookState::HandleCountry(Bytes data) {
  NeedAtLeast(data, 4);
  const std::pair<int, int> pair{LoadU16(data.data()), LoadU16(data.data() + 2)};
  // The pair 0,0 stands for not yet set. After 1,44 a second 1,44 passes and 1,1 is refused.
  if (countries != std::pair<int, int>{0, 0} && pair != countries) {
    RaiseConsistency();
  }
  countries = pair;
}

void BookState::HandleDatemode(Bytes data) {
  const int mode = UnpackH(ClampedSlice(data, 0, 2));
  if (mode > 1) RaiseConsistency();
  datemode = mode;
}

void BookState::HandleExternname(Bytes data) {
  if (biff_version < 80) return;
  NeedAtLeast(data, 6);
  UnpackUnicode(data, 6, 1);
  // Needs an earlier SUPBOOK of whichever kind, since HandleSupbook counts the record before it
  // looks at the markers.
  if (supbook_count == 0) {
    RaiseText(ErrorKind::kIndexOutOfRange, "list index out of range");
  }
}

void BookState::HandleExternsheet(Bytes data) {
  DeriveEncoding();
  // Numbers the records from 1 and counts those of other types too, because NAME records refer to
  // this number.
  ++extnsht_count;
  if (biff_version < 80) {
    NeedAtLeast(data, 2);
    const int n = static_cast<uint8_t>(data[0]);
    const int type = static_cast<uint8_t>(data[1]);
    if (type == 3) {
      extnsht_name_from_num[extnsht_count] = DecodeWith(ClampedSlice(data, 2, 2 + n), encoding);
    }
    return;
  }
  const int64_t refs = UnpackH(ClampedSlice(data, 0, 2));
  std::string joined;
  Bytes all = data;
  // The table takes 2 bytes plus 6 per reference: 3 references need 20 bytes, so a 14-byte record
  // needs 6 more from CONTINUE. The view is set again after each append, since growing joined can
  // move its buffer.
  while (static_cast<int64_t>(all.size()) < 2 + 6 * refs) {
    if (joined.empty()) joined.assign(data);
    const Record rec = GetRecordParts();
    if (rec.opcode != kRecContinue) {
      RaiseText(ErrorKind::kWorkbook, "Missing CONTINUE after EXTERNSHEET record");
    }
    joined.append(rec.data);
    all = joined;
  }
}

void BookState::HandleName(Bytes data) {
  if (biff_version < 50) return;
  DeriveEncoding();
  NeedAtLeast(data, 14);
  const int length = static_cast<uint8_t>(data[3]);
  names.push_back(LoadU16(data.data() + 6));
  if (biff_version >= 80) {
    UnpackUnicodeUpdatePos(data, 14, 2, length);
  } else {
    UnpackStringUpdatePos(data, 14, encoding, 1, length);
  }
}

void BookState::NamesEpilogue() {
  if (biff_version != 50 && biff_version != 70) return;
  for (int num : names) {
    // Zero refers to no EXTERNSHEET. If record 1 alone had type 3, names holding 0, 1 and 2 would
    // raise with 2.
    if (num != 0 && extnsht_name_from_num.count(num) == 0) {
      Raise(ErrorKind::kMissingKey, "%d", num);
    }
  }
}

void BookState::HandleSheethdr(Bytes data) {
  DeriveEncoding();
  NeedAtLeast(data, 4);
  const int64_t sheet_len = LoadI32(data.data());
  const std::string name = UnpackString(data, 4, encoding, 1);
  // SHEETHDR records pair with BOUNDSHEET entries by order, and the names must agree.
  const int k = sheethdr_count++;
  if (k >= static_cast<int>(sheet_names.size())) {
    RaiseText(ErrorKind::kIndexOutOfRange, "list index out of range");
  }
  if (name != sheet_names[static_cast<size_t>(k)]) RaiseConsistency();
  // A negative length would move the stream back over records already read
  // (the BOUNDSHEET and SHEETHDR among them) and repeat them without end.
  if (sheet_len < 0) RaiseConsistency();
  // The SHEETHDR has already been passed, so pos stands at the BOF of the embedded sheet.
  const int64_t after = pos;
  InitialiseFormatInfo();
  // GetSheet stores into slot k, so the slot has to exist first.
  sheet_list.emplace_back();
  GetSheet(k, false);
  // Goes on from the declared length, not from where the sheet reader stopped: 600 with a length
  // of 400 gives 1000.
  pos = after + sheet_len;
}

void BookState::HandleSST(Bytes data) {
  if (data.size() < 8) RaiseShort(4);
  const int64_t count = LoadI32(data.data() + 4);
  // The bodies stay separate instead of being joined, so UnpackSSTTable can tell where a CONTINUE
  // begins.
  std::vector<Bytes> bodies{data};
  while (std::optional<Bytes> more = GetRecordPartsConditional(kRecContinue)) {
    bodies.push_back(*more);
  }
  *shared_strings = UnpackSSTTable(bodies, count);
}

void BookState::HandleSupbook(Bytes data) {
  ++supbook_count;
  const int sheets = UnpackH(ClampedSlice(data, 0, 2));
  const Bytes b23 = ClampedSlice(data, 2, 4);
  if (b23 == std::string_view("\x01\x04", 2) ||
      ClampedSlice(data, 0, 4) == std::string_view("\x01\x00\x01\x3A", 4)) {
    return;
  }
  int64_t p = UnpackUnicodeUpdatePos(data, 2, 2).second;
  if (sheets == 0) return;
  for (int i = 0; i < sheets; ++i) {
    try {
      p = UnpackUnicodeUpdatePos(data, p, 2).second;
    } catch (const ReaderError& e) {
      // A list that runs short just ends here; other failures still refuse the workbook.
      if (e.kind() != ErrorKind::kShortData) throw;
      break;
    }
  }
}

void BookState::HandleWriteaccess(Bytes data) {
  if (biff_version >= 80) {
    try {
      UnpackUnicode(data, 0, 2);
    } catch (const ReaderError& e) {
      if (e.kind() != ErrorKind::kDecode) throw;
      const std::string stripped = StripAsciiSpace(data);
      UnpackUnicode(stripped, 0, 2);
    }
    return;
  }
  if (!encoding.empty()) {
    UnpackString(data, 0, encoding, 1);
  } else {
    // No encoding is known yet, so DeriveEncoding unpacks this once it has one.
    raw_user_name = data;
  }
}

}  // namespace ks::files::readers::xls
