/*
 * Builds test workbooks by joining byte strings, then reads them back as text. Integer, double and
 * string encoders feed Rec, whose records WorkbookStream joins into one stream with sheet offsets
 * patched in. BuildCfb cuts such streams into sectors and writes the allocation tables that chain
 * them. A sector's id is its position in one vector, so the order in which chains are added fixes
 * every id and file offset. OpenAndShow runs the reader on finished bytes and renders the workbook
 * or its error.
 */
#include "files/readers/xls/xls_builder.h"

#include <cstring>

namespace ks::files::readers::xls::testing {

// Bits above the low 16 are dropped, so a negative int argument comes out in two's complement: -1
// gives FF FF.
std::string Le16(uint32_t v) {
  return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}
std::string Le32(uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }
// The bit pattern is copied into an integer and written by shifts, which gives low byte first
// without depending on the host's integer byte order.
std::string F64(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  return Le32(static_cast<uint32_t>(bits)) + Le32(static_cast<uint32_t>(bits >> 32));
}

// The length field has 16 bits and nothing is split into CONTINUE records, so data must stay
// within 65,535 bytes for the length to match it.
std::string Rec(uint16_t opcode, std::string_view data) {
  return Le16(opcode) + Le16(static_cast<uint32_t>(data.size())) + std::string(data);
}

std::string Bof8(uint16_t stream_type, uint16_t version_field, uint16_t build, uint16_t year) {
  return Rec(0x0809, Le16(version_field) + Le16(stream_type) + Le16(build) + Le16(year) + Le32(0) +
                         Le32(0));
}
// Opcode 0x0009 gets a 4-byte body; the later opcodes carry one more 16-bit field.
std::string BofOld(uint16_t opcode, uint16_t stream_type) {
  return Rec(opcode, Le16(0) + Le16(stream_type) + (opcode == 0x0009 ? "" : Le16(0)));
}
std::string Eof() { return Rec(0x000A, ""); }

std::string Uni(std::string_view latin1, int count_size) {
  const auto n = static_cast<uint32_t>(latin1.size());
  std::string out = count_size == 1 ? std::string(1, static_cast<char>(n)) : Le16(n);
  // A zero flags byte marks one byte per character. Uni("AB", 1) is 02 00 41 42.
  out.push_back('\0');
  out += latin1;
  return out;
}
std::string Uni16(std::u16string_view text, int count_size) {
  // The count is in UTF-16 units, so a surrogate pair counts as two.
  const auto n = static_cast<uint32_t>(text.size());
  std::string out = count_size == 1 ? std::string(1, static_cast<char>(n)) : Le16(n);
  out.push_back('\x01');
  for (char16_t c : text) out += Le16(c);
  return out;
}

std::string Number(int row, int col, int xf, double v) {
  return Rec(0x0203, Le16(row) + Le16(col) + Le16(xf) + F64(v));
}
std::string Rk(int row, int col, int xf, uint32_t rk) {
  return Rec(0x027E, Le16(row) + Le16(col) + Le16(xf) + Le32(rk));
}
std::string Label8(int row, int col, int xf, std::string_view latin1) {
  return Rec(0x0204, Le16(row) + Le16(col) + Le16(xf) + Uni(latin1));
}
// Shares its opcode with Label8 but has no flags byte before the text, so a reader must know the
// stream's version to tell the two apart.
std::string Label5(int row, int col, int xf, std::string_view bytes) {
  return Rec(0x0204, Le16(row) + Le16(col) + Le16(xf) + Le16(static_cast<uint32_t>(bytes.size())) +
                         std::string(bytes));
}
std::string LabelSst(int row, int col, int xf, int32_t index) {
  return Rec(0x00FD, Le16(row) + Le16(col) + Le16(xf) + Le32(static_cast<uint32_t>(index)));
}
std::string BoolErr(int row, int col, int xf, int value, int flag) {
  return Rec(0x0205, Le16(row) + Le16(col) + Le16(xf) +
                         std::string{static_cast<char>(value), static_cast<char>(flag)});
}
// Both totals, references and distinct strings, get the vector's size. Duplicates are not merged,
// so a LabelSst index is simply the position in the vector.
std::string Sst(const std::vector<std::string>& strings) {
  std::string body =
      Le32(static_cast<uint32_t>(strings.size())) + Le32(static_cast<uint32_t>(strings.size()));
  for (const auto& s : strings) body += Uni(s);
  return Rec(0x00FC, body);
}
std::string Xf8(int format_key) {
  return Rec(0x00E0, Le16(0) + Le16(format_key) + std::string(16, '\0'));
}
// The body is 16 bytes against 20 in Xf8; the format key sits at offset 2 in both.
std::string Xf5(int format_key) {
  return Rec(0x00E0, Le16(0) + Le16(format_key) + std::string(12, '\0'));
}
std::string Format8(int key, std::string_view latin1) {
  return Rec(0x041E, Le16(key) + Uni(latin1));
}
std::string Format5(int key, std::string_view bytes) {
  return Rec(0x041E,
             Le16(key) + std::string(1, static_cast<char>(bytes.size())) + std::string(bytes));
}
std::string Codepage(int cp) { return Rec(0x0042, Le16(cp)); }
std::string Datemode(int mode) { return Rec(0x0022, Le16(mode)); }
std::string Dimensions8() { return Rec(0x0200, Le32(0) + Le32(0) + Le16(0) + Le16(0) + Le16(0)); }
// The result must be exactly 8 bytes, which is not checked here; another length would shift the
// fields after it. The closing zero is the length of an empty expression.
std::string Formula(int row, int col, int xf, std::string_view result8) {
  return Rec(0x0006,
             Le16(row) + Le16(col) + Le16(xf) + std::string(result8) + Le16(0) + Le32(0) + Le16(0));
}
std::string FormulaNumber(int row, int col, int xf, double v) {
  return Formula(row, col, xf, F64(v));
}
std::string StringRec(std::string_view body) { return Rec(0x0207, body); }

std::string WorkbookStream(const std::string& globals, const std::vector<SheetSpec>& sheets,
                           uint16_t version_field, uint16_t build, uint16_t year) {
  const bool biff8 = version_field == 0x0600;
  std::string head = Bof8(0x0005, version_field, build, year) + globals;
  std::vector<size_t> patch_at;
  for (const auto& sheet : sheets) {
    // Skips the 4 bytes of opcode and length to reach the offset field that opens the BOUNDSHEET
    // data. The sheet positions are unknown until the whole head is built, so the field holds zero
    // for now.
    patch_at.push_back(head.size() + 4);
    std::string name = biff8 ? Uni(sheet.name, 1)
                             : std::string(1, static_cast<char>(sheet.name.size())) + sheet.name;
    head += Rec(
        0x0085,
        Le32(0) + std::string{static_cast<char>(sheet.visibility), static_cast<char>(sheet.type)} +
            name);
  }
  head += Eof();
  std::string out = head;
  for (size_t i = 0; i < sheets.size(); ++i) {
    // The current size is where this sheet's BOF is about to go. Swapping 4 bytes for 4 keeps the
    // length, so the remaining patch positions stay valid.
    const std::string offset = Le32(static_cast<uint32_t>(out.size()));
    out.replace(patch_at[i], 4, offset);
    // Only type 0 gets the worksheet BOF; every other type is written as a chart.
    out += Bof8(sheets[i].type == 0 ? 0x0010 : 0x0020, version_field, build, year) +
           sheets[i].records + Eof();
  }
  return out;
}

// Overwrites a field in place, so the offsets of everything else hold. An offset past the end
// makes replace throw std::out_of_range.
void Cfb::Put32(int64_t offset, int32_t v) {
  bytes.replace(static_cast<size_t>(offset), 4, Le32(static_cast<uint32_t>(v)));
}

namespace {

constexpr int kSec = 512;
constexpr int kShort = 64;

// Makes one 128-byte entry: 80 bytes up to the three links, zeros to 116, then start, size and a
// closing zero field.
std::string DirEntryBytes(std::u16string_view name, int type, int32_t left, int32_t right,
                          int32_t child, int32_t start, uint32_t size) {
  std::string e;
  for (char16_t c : name) e += Le16(c);
  e += Le16(0);
  // The name field is fixed at 64 bytes with its terminator, which leaves room for 31 characters;
  // resize cuts longer names.
  e.resize(64, '\0');
  // The length is in bytes and counts the terminator: "Workbook" gives 2 * 9 = 18.
  e += Le16(static_cast<uint32_t>(2 * (name.size() + 1)));
  e.push_back(static_cast<char>(type));
  e.push_back('\x01');
  e += Le32(static_cast<uint32_t>(left)) + Le32(static_cast<uint32_t>(right)) +
       Le32(static_cast<uint32_t>(child));
  e.resize(116, '\0');
  e += Le32(static_cast<uint32_t>(start)) + Le32(size) + Le32(0);
  return e;
}

// Copies char by char without decoding, so names should be ASCII.
std::u16string Widen(std::string_view s) { return std::u16string(s.begin(), s.end()); }

}  // namespace

Cfb BuildCfb(const std::vector<CfbStream>& streams, int64_t min_std_size) {
  std::vector<std::string> sectors;  // file sectors in order
  std::vector<int32_t> sat;
  // Appends data as a chain of unit-sized sectors and returns the first id. 600 bytes in 512-byte
  // units take two sectors, the last padded with zeros. Empty data adds no sector and returns -2,
  // the end-of-chain mark. The sector list and its table must have equal lengths on entry, since
  // one id indexes both.
  auto add_chain = [&](const std::string& data, int unit, bool fragmented,
                       std::vector<std::string>& secs, std::vector<int32_t>& table) {
    const size_t n = (data.size() + unit - 1) / unit;
    const int32_t first = static_cast<int32_t>(secs.size());
    std::vector<int32_t> order;
    for (size_t i = 0; i < n; ++i) order.push_back(first + static_cast<int32_t>(i));
    // Swaps neighbours in pairs: ids 3, 4, 5, 6 are chained as 4, 3, 6, 5, so the stream starts at
    // 4. A stream of one sector is unchanged.
    if (fragmented) {
      for (size_t i = 0; i + 1 < n; i += 2) std::swap(order[i], order[i + 1]);
    }
    secs.resize(secs.size() + n);
    table.resize(table.size() + n, -2);
    for (size_t i = 0; i < n; ++i) {
      std::string piece = data.substr(i * unit, unit);
      piece.resize(unit, '\0');
      secs[order[i]] = piece;
      table[order[i]] = i + 1 < n ? order[i + 1] : -2;
    }
    return n == 0 ? -2 : order[0];
  };

  Cfb cfb;
  std::string sscs;
  std::vector<std::string> short_secs;
  std::vector<int32_t> ssat;
  std::vector<int32_t> starts;
  for (const auto& s : streams) {
    // A stream of exactly min_std_size bytes already goes to regular sectors, and a cutoff of 0
    // sends all of them there.
    if (static_cast<int64_t>(s.data.size()) < min_std_size) {
      starts.push_back(add_chain(s.data, kShort, s.fragmented, short_secs, ssat));
    } else {
      starts.push_back(add_chain(s.data, kSec, s.fragmented, sectors, sat));
    }
  }
  // For a short stream the id counts 64-byte sectors inside the container, not file sectors.
  cfb.first_sid = starts;
  // The container can be chained only now, after every short stream has added its sectors.
  for (const auto& s : short_secs) sscs += s;
  int32_t sscs_start = -2;
  if (!sscs.empty()) sscs_start = add_chain(sscs, kSec, false, sectors, sat);
  std::string ssat_bytes;
  for (int32_t v : ssat) ssat_bytes += Le32(static_cast<uint32_t>(v));
  int32_t ssat_start = -2;
  int32_t ssat_count = 0;
  if (!ssat_bytes.empty()) {
    // The FF padding makes the unused entries read as -1, which marks a free sector.
    ssat_bytes.resize((ssat_bytes.size() + kSec - 1) / kSec * kSec, '\xFF');
    ssat_count = static_cast<int32_t>(ssat_bytes.size() / kSec);
    ssat_start = add_chain(ssat_bytes, kSec, false, sectors, sat);
  }
  // The root entry's start and size describe the short-stream container, not a stream of its own.
  std::string dir = DirEntryBytes(u"Root Entry", 5, -1, -1, streams.empty() ? -1 : 1, sscs_start,
                                  static_cast<uint32_t>(sscs.size()));
  for (size_t i = 0; i < streams.size(); ++i) {
    // The entries form a list through their right links instead of a balanced tree: with three
    // streams, 1 leads to 2, 2 to 3, and 3 ends with -1.
    const int32_t right = i + 1 < streams.size() ? static_cast<int32_t>(i + 2) : -1;
    dir += DirEntryBytes(Widen(streams[i].name), 2, -1, right, -1, starts[i],
                         static_cast<uint32_t>(streams[i].data.size()));
  }
  const int32_t dir_start = add_chain(dir, kSec, false, sectors, sat);
  // SAT sectors enough to cover every sector including themselves, and MSAT
  // extension sectors for the SAT sectors past the header's 109.
  size_t sat_secs = 1, msat_secs = 0;
  // Table sectors need entries too, so adding some can call for more; the loop repeats until the
  // counts settle. With 128 other sectors, one table sector makes 129 entries, more than the 128
  // it holds, so a second is added and 130 entries fit.
  while (true) {
    const size_t total = sectors.size() + sat_secs + msat_secs;
    const size_t need_sat = (total + kSec / 4 - 1) / (kSec / 4);
    // An extension sector lists 127 ids because its last slot links to the next one.
    const size_t need_msat = need_sat > 109 ? (need_sat - 109 + 126) / 127 : 0;
    if (need_sat == sat_secs && need_msat == msat_secs) break;
    sat_secs = need_sat;
    msat_secs = need_msat;
  }
  const int32_t sat_start = static_cast<int32_t>(sectors.size());
  for (size_t i = 0; i < sat_secs; ++i) {
    // Reserves the sectors with zeros. Their content waits until the extension sectors below have
    // their entries as well.
    sectors.emplace_back(kSec, '\0');
    sat.push_back(-3);
  }
  const int32_t msat_start = static_cast<int32_t>(sectors.size());
  for (size_t i = 0; i < msat_secs; ++i) {
    std::string ext;
    for (size_t k = 0; k < 127; ++k) {
      const size_t idx = 109 + i * 127 + k;
      ext += Le32(idx < sat_secs ? static_cast<uint32_t>(sat_start + idx) : 0xFFFFFFFFu);
    }
    ext += Le32(i + 1 < msat_secs ? static_cast<uint32_t>(msat_start + i + 1) : 0xFFFFFFFEu);
    sectors.push_back(ext);
    sat.push_back(-4);
  }
  std::string sat_bytes;
  for (int32_t v : sat) sat_bytes += Le32(static_cast<uint32_t>(v));
  // The counts settled above leave room for every entry, so this only pads, again with free marks.
  sat_bytes.resize(sat_secs * kSec, '\xFF');
  for (size_t i = 0; i < sat_secs; ++i) {
    sectors[sat_start + i] = sat_bytes.substr(i * kSec, kSec);
  }

  std::string header = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
  header.resize(24, '\0');
  // The last two values are powers of two, 1 << 9 = 512 and 1 << 6 = 64, and must agree with kSec
  // and kShort.
  header += Le16(0x3E) + Le16(3) + Le16(0xFFFE) + Le16(9) + Le16(6);
  header.resize(44, '\0');
  header += Le32(static_cast<uint32_t>(sat_secs)) + Le32(static_cast<uint32_t>(dir_start)) +
            Le32(0) + Le32(static_cast<uint32_t>(min_std_size)) +
            Le32(static_cast<uint32_t>(ssat_start)) + Le32(static_cast<uint32_t>(ssat_count)) +
            Le32(msat_secs ? static_cast<uint32_t>(msat_start) : 0xFFFFFFFEu) +
            Le32(static_cast<uint32_t>(msat_secs));
  // 76 bytes so far plus 109 ids of 4 bytes make 512, which is why sector 0 starts at file offset
  // 512.
  for (size_t i = 0; i < 109; ++i) {
    header += Le32(i < sat_secs ? static_cast<uint32_t>(sat_start + i) : 0xFFFFFFFFu);
  }
  cfb.bytes = header;
  for (const auto& s : sectors) cfb.bytes += s;
  cfb.sat_offset = 512 + int64_t{sat_start} * kSec;
  cfb.dir_offset = 512 + int64_t{dir_start} * kSec;
  return cfb;
}

// The cutoff of 0 keeps even a tiny workbook in regular sectors, so no short-stream tables are
// written.
std::string XlsFile(const std::string& workbook_stream) {
  return BuildCfb({{"Workbook", workbook_stream}}, 0).bytes;
}

}  // namespace ks::files::readers::xls::testing

#include <absl/strings/str_format.h>

#include "files/readers/xls/xls.h"

namespace ks::files::readers::xls::testing {

std::string ZipWith(const std::vector<std::string>& names) {
  std::string local, central;
  for (const auto& name : names) {
    // Taken before the local header is appended, so it is the offset the central entry must point
    // to.
    const auto offset = static_cast<uint32_t>(local.size());
    const auto len = static_cast<uint32_t>(name.size());
    local += Le32(0x04034b50) + Le16(20) + Le16(0) + Le16(0) + Le16(0) + Le16(0) + Le32(0) +
             Le32(0) + Le32(0) + Le16(len) + Le16(0) + name;
    central += Le32(0x02014b50) + Le16(20) + Le16(20) + Le16(0) + Le16(0) + Le16(0) + Le16(0) +
               Le32(0) + Le32(0) + Le32(0) + Le16(len) + Le16(0) + Le16(0) + Le16(0) + Le16(0) +
               Le32(0) + Le32(offset) + name;
  }
  const auto n = static_cast<uint32_t>(names.size());
  // The central directory follows the local headers directly, so the size of the local part is
  // also its start.
  return local + central + Le32(0x06054b50) + Le16(0) + Le16(0) + Le16(n) + Le16(n) +
         Le32(static_cast<uint32_t>(central.size())) + Le32(static_cast<uint32_t>(local.size())) +
         Le16(0);
}

// A ReaderError at any point replaces the whole picture, including sheets already rendered; other
// exceptions pass through.
std::string OpenAndShow(const std::string& bytes) {
  try {
    const Book book = Open(bytes);
    std::string out = absl::StrFormat("v=%d d=%d\n", book.BIFFVersion(), book.DateMode());
    for (const Sheet& sheet : book.Sheets()) {
      absl::StrAppendFormat(&out, "%s %dx%d\n", sheet.Name(), sheet.NRows(), sheet.NCols());
      for (int r = 0; r < sheet.NRows(); ++r) {
        for (int c = 0; c < sheet.NCols(); ++c) {
          const xls::Cell cell = sheet.Cell(r, c);
          if (cell.type == kCellEmpty) continue;
          // The cell type indexes this string, so the letters must stay in the order of the type
          // numbers.
          const char kind = "-tndbeu"[cell.type];
          if (cell.type == kCellText) {
            absl::StrAppendFormat(&out, "%d,%d t:%s", r, c, cell.text);
            // The number of a text cell is shown only when it is not zero, after a slash.
            if (cell.number != 0) absl::StrAppendFormat(&out, "/%g", cell.number);
            out += "\n";
          } else {
            absl::StrAppendFormat(&out, "%d,%d %c:%g\n", r, c, kind, cell.number);
          }
        }
      }
    }
    return out;
  } catch (const ReaderError& e) {
    return std::string("error: ") + e.what();
  }
}

}  // namespace ks::files::readers::xls::testing
