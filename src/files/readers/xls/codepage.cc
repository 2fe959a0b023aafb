/*
 * Turns bytes in a workbook's code page into UTF-8. Decode normalises the encoding name and then
 * tries Latin-1, UTF-16LE, the single-byte tables, and last the aliases for double-byte pages and
 * ASCII. The tables are filled from CodecSource on first use, patched to fixed byte rules, and
 * then shared read-only for the life of the process. Every decoder is strict: the first byte it
 * cannot map raises an error with its position, and no partial text is returned.
 */
#include "files/readers/xls/codepage.h"

#include <absl/strings/ascii.h>
#include <absl/strings/str_format.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "base/text.h"
#include "files/readers/xls/codec_source.h"
#include "files/readers/xls/reader_error.h"

namespace ks::files::readers::xls {
namespace {

using ByteTable = std::array<int32_t, 256>;

// Both ends are included, so a single byte is written with first equal to last.
struct ByteRange {
  int first;
  int last;
};

// The ebcdic flag keeps BuildByteTable from overwriting the lower 128 bytes with ASCII, since
// EBCDIC places its letters and digits elsewhere.
struct SingleByteSpec {
  std::string_view name;
  bool ebcdic;
  std::vector<ByteRange> undefined;  // bytes without a character
};

// The 43 single-byte codecs, with the bytes that have no character.
const std::vector<SingleByteSpec>& SingleByteSpecs() {
  // Allocated once and not freed, so references to it stay valid even during static destruction at
  // exit.
  static const auto* specs = new std::vector<SingleByteSpec>{
      {"cp424",
       true,
       {{0x70, 0x70},
        {0x72, 0x73},
        {0x75, 0x77},
        {0x80, 0x80},
        {0x8C, 0x8E},
        {0x9A, 0x9C},
        {0x9E, 0x9E},
        {0xAA, 0xAE},
        {0xCB, 0xCF},
        {0xDB, 0xDF},
        {0xEB, 0xEF},
        {0xFB, 0xFE}}},
      {"cp437", false, {}},
      {"cp500", true, {}},
      {"cp720", false, {}},
      {"cp737", false, {}},
      {"cp775", false, {}},
      {"cp819", false, {}},
      {"cp850", false, {}},
      {"cp852", false, {}},
      {"cp855", false, {}},
      {"cp856",
       false,
       {{0x9B, 0x9B},
        {0x9D, 0x9D},
        {0x9F, 0xA8},
        {0xAD, 0xAD},
        {0xB5, 0xB7},
        {0xC6, 0xC7},
        {0xD0, 0xD8},
        {0xDE, 0xDE},
        {0xE0, 0xE5},
        {0xE7, 0xED}}},
      {"cp857", false, {{0xD5, 0xD5}, {0xE7, 0xE7}, {0xF2, 0xF2}}},
      {"cp858", false, {}},
      {"cp860", false, {}},
      {"cp861", false, {}},
      {"cp862", false, {}},
      {"cp863", false, {}},
      {"cp864", false, {{0x9B, 0x9C}, {0x9F, 0x9F}, {0xA6, 0xA7}, {0xFF, 0xFF}}},
      {"cp865", false, {}},
      {"cp866", false, {}},
      {"cp869", false, {{0x80, 0x85}, {0x87, 0x87}, {0x93, 0x94}}},
      {"cp874", false, {{0x81, 0x84}, {0x86, 0x90}, {0x98, 0x9F}, {0xDB, 0xDE}, {0xFC, 0xFF}}},
      {"cp875", true, {}},
      {"cp1006", false, {}},
      {"cp1026", true, {}},
      {"cp1051", false, {{0xFF, 0xFF}}},
      {"cp1125", false, {}},
      {"cp1140", true, {}},
      {"cp1250", false, {{0x81, 0x81}, {0x83, 0x83}, {0x88, 0x88}, {0x90, 0x90}, {0x98, 0x98}}},
      {"cp1251", false, {{0x98, 0x98}}},
      {"cp1252", false, {{0x81, 0x81}, {0x8D, 0x8D}, {0x8F, 0x90}, {0x9D, 0x9D}}},
      {"cp1253",
       false,
       {{0x81, 0x81},
        {0x88, 0x88},
        {0x8A, 0x8A},
        {0x8C, 0x90},
        {0x98, 0x98},
        {0x9A, 0x9A},
        {0x9C, 0x9F},
        {0xAA, 0xAA},
        {0xD2, 0xD2},
        {0xFF, 0xFF}}},
      {"cp1254", false, {{0x81, 0x81}, {0x8D, 0x90}, {0x9D, 0x9E}}},
      {"cp1255",
       false,
       {{0x81, 0x81},
        {0x8A, 0x8A},
        {0x8C, 0x90},
        {0x9A, 0x9A},
        {0x9C, 0x9F},
        {0xCA, 0xCA},
        {0xD9, 0xDF},
        {0xFB, 0xFC},
        {0xFF, 0xFF}}},
      {"cp1256", false, {}},
      {"cp1257",
       false,
       {{0x81, 0x81},
        {0x83, 0x83},
        {0x88, 0x88},
        {0x8A, 0x8A},
        {0x8C, 0x8C},
        {0x90, 0x90},
        {0x98, 0x98},
        {0x9A, 0x9A},
        {0x9C, 0x9C},
        {0x9F, 0x9F},
        {0xA1, 0xA1},
        {0xA5, 0xA5}}},
      {"cp1258", false, {{0x81, 0x81}, {0x8A, 0x8A}, {0x8D, 0x90}, {0x9A, 0x9A}, {0x9D, 0x9E}}},
      {"mac_cyrillic", false, {}},
      {"mac_greek", false, {}},
      {"mac_iceland", false, {}},
      {"mac_latin2", false, {}},
      {"mac_roman", false, {}},
      {"mac_turkish", false, {}},
  };
  return *specs;
}

// Builds one table from the system converter and patches it to the reader's
// rules: ASCII half as itself (but EBCDIC), the listed bytes without a
// character, and the published points where mapping variants differ.
ByteTable BuildByteTable(const SingleByteSpec& spec) {
  ByteTable table;
  auto conv = CodecSource::ForCodec(spec.name);
  for (int b = 0; b < 256; ++b) {
    std::optional<char32_t> cp;
    // With no converter for the name, cp stays empty for each byte and the table starts out as the
    // identity.
    if (conv) cp = conv->DecodeOne(std::string(1, static_cast<char>(b)));
    // A byte the library leaves unmapped stands for the control of the same
    // value (cp720, cp1006 and cp1051 keep their C1 range so).
    table[b] = cp ? static_cast<int32_t>(*cp) : b;
  }
  if (!spec.ebcdic) {
    for (int b = 0; b < 0x80; ++b) table[b] = b;
  }
  // Does nothing unless the table being built has the given name, so the calls below can be listed
  // without conditions.
  auto set = [&](std::string_view name, int b, int32_t cp) {
    if (spec.name == name) table[b] = cp;
  };
  set("cp864", 0x25, 0x066A);
  set("cp1252", 0x80, 0x20AC);
  set("cp874", 0x80, 0x20AC);
  set("cp858", 0xD5, 0x20AC);
  set("cp850", 0xD5, 0x0131);
  set("cp1140", 0x9F, 0x20AC);
  // Code points from 0xF8A0 and 0xF8FF lie in the private use area, where there is no standard
  // character to map to.
  for (auto mac : {"mac_roman", "mac_iceland", "mac_turkish"}) set(mac, 0xF0, 0xF8FF);
  for (auto mac : {"mac_roman", "mac_iceland"}) set(mac, 0xDB, 0x20AC);
  set("mac_turkish", 0xF5, 0xF8A0);
  if (spec.name == "cp720") {
    for (int b : {0x80, 0x81, 0x84, 0x86, 0x8D, 0x8E, 0x8F, 0x90}) table[b] = b;
  }
  if (spec.name == "cp1006" || spec.name == "cp1051") {
    for (int b = 0x80; b <= 0x9F; ++b) table[b] = b;
  }
  // Runs last so that the listed bytes win over the converter, the identity fallback and the
  // patches. In cp1252, byte 0x81 ends as -1 whatever the converter answered, and Decode then
  // raises on it.
  for (const auto& range : spec.undefined) {
    for (int b = range.first; b <= range.last; ++b) table[b] = -1;
  }
  return table;
}

const std::map<std::string, ByteTable, std::less<>>& ByteTables() {
  // The first call builds all the tables, not just the one wanted. Initialisation of a
  // function-local static is thread-safe, and afterwards the map is only read.
  static const auto* tables = [] {
    auto* m = new std::map<std::string, ByteTable, std::less<>>;
    for (const auto& spec : SingleByteSpecs()) {
      m->emplace(std::string(spec.name), BuildByteTable(spec));
    }
    return m;
  }();
  return *tables;
}

// One double-byte code page: a code point per single byte (kLead marks a
// lead byte) and, per lead byte, a code point per trail byte.
constexpr uint16_t kLead = 0xFFFE;
// Like kLead, this lies above the values BuildCjkTable accepts from a converter, so a mark cannot
// be mistaken for a character.
constexpr uint16_t kIllegal = 0xFFFF;

// Each byte marked kLead in single must have a row in pairs, even one with no valid pair:
// DecodeCjk looks the row up without checking that it exists.
struct CjkTable {
  std::array<uint16_t, 256> single{};
  std::map<uint8_t, std::array<uint16_t, 256>> pairs;
};

// An entry in empty_leads takes effect only if leads covers that byte too, because leads is tested
// first.
struct CjkSpec {
  std::string_view name;
  std::vector<ByteRange> leads;
  std::vector<ByteRange> empty_leads;  // lead bytes without any valid pair
};

bool InRanges(const std::vector<ByteRange>& ranges, int b) {
  for (const auto& r : ranges) {
    if (b >= r.first && b <= r.last) return true;
  }
  return false;
}

CjkTable BuildCjkTable(const CjkSpec& spec) {
  CjkTable table;
  auto conv = CodecSource::ForCodec(spec.name);
  for (int b = 0; b < 256; ++b) {
    if (InRanges(spec.leads, b)) {
      table.single[b] = kLead;
      auto& row = table.pairs[static_cast<uint8_t>(b)];
      // Filled before the skip below, so a lead without valid pairs still has a row and its pairs
      // are reported as illegal.
      row.fill(kIllegal);
      if (InRanges(spec.empty_leads, b) || !conv) continue;
      for (int t = 0; t < 256; ++t) {
        const char pair[2] = {static_cast<char>(b), static_cast<char>(t)};
        auto cp = conv->DecodeOne(std::string_view(pair, 2));
        // Keeps what fits a 16-bit entry: code points above 0xFFFD would collide with the marks or
        // be cut short, and surrogates are not characters.
        if (cp && *cp < 0xFFFE && !(*cp >= 0xD800 && *cp <= 0xDFFF)) {
          row[t] = static_cast<uint16_t>(*cp);
        }
      }
    } else {
      // High bytes that are not leads start out illegal; only the cp932 patch below gives some of
      // them a character.
      table.single[b] = b < 0x80 ? static_cast<uint16_t>(b) : kIllegal;
    }
  }
  if (spec.name == "cp932") {
    table.single[0x80] = 0x0080;
    table.single[0xA0] = 0xF8F0;
    for (int b = 0xA1; b <= 0xDF; ++b) {
      // Half-width katakana in one run: byte 0xB1 becomes 0xFF61 + 0x10 = 0xFF71.
      table.single[b] = static_cast<uint16_t>(0xFF61 + (b - 0xA1));
    }
    table.single[0xFD] = 0xF8F1;
    table.single[0xFE] = 0xF8F2;
    table.single[0xFF] = 0xF8F3;
  }
  // The row exists by now, because 0x84 is within johab's lead range; this sets one pair whatever
  // the converter gave.
  if (spec.name == "johab") table.pairs[0x84][0x41] = 0x3000;
  return table;
}

const std::map<std::string, CjkTable, std::less<>>& CjkTables() {
  static std::once_flag once;
  static std::map<std::string, CjkTable, std::less<>>* tables = nullptr;
  std::call_once(once, [] {
    const std::vector<CjkSpec> specs = {
        {"cp932", {{0x81, 0x9F}, {0xE0, 0xFC}}, {{0x85, 0x86}, {0xEB, 0xEC}, {0xEF, 0xEF}}},
        {"gbk", {{0x80, 0xFF}}, {{0x80, 0x80}, {0xFF, 0xFF}}},
        {"cp949", {{0x80, 0xFF}}, {{0x80, 0x80}, {0xC9, 0xC9}, {0xFE, 0xFF}}},
        {"cp950", {{0x80, 0xFF}}, {{0x80, 0xA0}, {0xC8, 0xC8}, {0xFA, 0xFF}}},
        {"johab", {{0x80, 0xFF}}, {{0x80, 0x83}, {0xD4, 0xD8}, {0xDF, 0xDF}, {0xFA, 0xFF}}},
    };
    auto* m = new std::map<std::string, CjkTable, std::less<>>;
    for (const auto& spec : specs) {
      m->emplace(std::string(spec.name), BuildCjkTable(spec));
    }
    // Published only once the map is complete. If building throws, tables stays null and call_once
    // lets the next caller try again.
    tables = m;
  });
  return *tables;
}

[[noreturn]] void DecodeError(std::string_view codec, std::string_view bytes, size_t start,
                              size_t end, std::string_view reason) {
  // The end is exclusive as a parameter but inclusive in the message: start 4 and end 6 read as
  // "position 4-5", while start 4 and end 5 name the single byte and its value.
  if (end == start + 1) {
    Raise(ErrorKind::kDecode, "'%s' codec can't decode byte 0x%02x in position %d: %s", codec,
          static_cast<unsigned>(static_cast<uint8_t>(bytes[start])), start, reason);
  }
  Raise(ErrorKind::kDecode, "'%s' codec can't decode bytes in position %d-%d: %s", codec, start,
        end - 1, reason);
}

std::string DecodeCjk(std::string_view bytes, std::string_view table_name) {
  // The iterator is used unchecked, so table_name must be a key of CjkTables. The names in
  // kAliases are, and a new alias needs its table added there as well.
  const CjkTable& table = CjkTables().find(table_name)->second;
  std::string out;
  // Two bytes usually become one character of up to three UTF-8 bytes. Single-byte katakana need
  // more, and the string then simply grows.
  out.reserve(bytes.size() * 3 / 2);
  size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    const uint16_t s = table.single[b];
    if (s == kIllegal) {
      DecodeError(table_name, bytes, i, i + 1, "illegal multibyte sequence");
    }
    if (s != kLead) {
      AppendUtf8(out, s);
      ++i;
      continue;
    }
    // A lead as the last byte has no partner; without this test the next read would run past the
    // view.
    if (i + 1 >= bytes.size()) {
      DecodeError(table_name, bytes, i, i + 1, "incomplete multibyte sequence");
    }
    const uint16_t c = table.pairs.find(b)->second[static_cast<uint8_t>(bytes[i + 1])];
    if (c == kIllegal) {
      // Only the lead byte is named in the error, although the trail byte is what made the pair
      // illegal.
      DecodeError(table_name, bytes, i, i + 1, "illegal multibyte sequence");
    }
    AppendUtf8(out, c);
    i += 2;
  }
  return out;
}

struct Alias {
  std::string_view name;
  std::string_view table;  // empty: ASCII
};

constexpr Alias kAliases[] = {
    {"cp367", ""},      {"cp932", "cp932"}, {"cp936", "gbk"},
    {"cp949", "cp949"}, {"cp950", "cp950"}, {"cp1361", "johab"},
};

}  // namespace

std::optional<std::string> CodecForCodepage(int codepage) {
  static constexpr std::pair<int, std::string_view> kTable[] = {
      {1200, "utf_16_le"},     {10000, "mac_roman"},  {10006, "mac_greek"},
      {10007, "mac_cyrillic"}, {10029, "mac_latin2"}, {10079, "mac_iceland"},
      {10081, "mac_turkish"},  {32768, "mac_roman"},  {32769, "cp1252"},
  };
  // Searched before the numeric rule below, so 1200 gives "utf_16_le" and not "cp1200".
  for (const auto& [cp, name] : kTable) {
    if (cp == codepage) return std::string(name);
  }
  // The name is formed without checking that a table exists: 1252 gives the usable "cp1252", while
  // 1300 gives "cp1300", which Decode rejects as an unknown encoding.
  if (codepage >= 300 && codepage <= 1999) return absl::StrFormat("cp%d", codepage);
  return std::nullopt;
}

// Folds spellings onto the keys Decode compares with: "UTF-16LE" becomes "utf_16le" and then
// "utf_16_le". Names it does not know come back lower-cased with underscores.
std::string NormEncoding(std::string_view name) {
  std::string n(name);
  for (char& ch : n) {
    if (ch == '-') ch = '_';
  }
  absl::AsciiStrToLower(&n);
  if (n == "cp819" || n == "latin1" || n == "latin_1" || n == "iso8859_1" || n == "iso_8859_1") {
    return "latin_1";
  }
  if (n == "utf16le" || n == "utf_16le" || n == "utf_16_le") return "utf_16_le";
  return n;
}

std::string Latin1(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  // Each byte is its own code point, so this cannot fail. The cast matters: a signed char of 0xE9
  // would otherwise widen to a negative value.
  for (char ch : bytes) AppendUtf8(out, static_cast<uint8_t>(ch));
  return out;
}

std::string DecodeUtf16Le(std::string_view bytes) {
  constexpr std::string_view kCodec = "utf-16-le";
  std::string out;
  out.reserve(bytes.size());
  size_t i = 0;
  // Stops with at most one byte left over, which the check after the loop reports.
  while (i + 2 <= bytes.size()) {
    const uint32_t u = static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8);
    if (u < 0xD800 || u > 0xDFFF) {
      AppendUtf8(out, u);
      i += 2;
      continue;
    }
    // A low surrogate cannot come first; a valid one is consumed together with its high half
    // below.
    if (u >= 0xDC00) DecodeError(kCodec, bytes, i, i + 2, "illegal encoding");
    // A high surrogate with only 2 or 3 bytes left; the error covers everything to the end of the
    // data.
    if (bytes.size() - i < 4) {
      DecodeError(kCodec, bytes, i, bytes.size(), "unexpected end of data");
    }
    const uint32_t v =
        static_cast<uint8_t>(bytes[i + 2]) | (static_cast<uint8_t>(bytes[i + 3]) << 8);
    if (v < 0xDC00 || v > 0xDFFF) {
      // Only the high surrogate is blamed, since the unit after it may be a valid character.
      DecodeError(kCodec, bytes, i, i + 2, "illegal UTF-16 surrogate");
    }
    // Each half carries ten bits. Units 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
    AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
    i += 4;
  }
  if (i < bytes.size()) DecodeError(kCodec, bytes, i, i + 1, "truncated data");
  return out;
}

std::string Decode(std::string_view bytes, std::string_view encoding) {
  const std::string name = NormEncoding(encoding);
  if (name == "latin_1") return Latin1(bytes);
  if (name == "utf_16_le") return DecodeUtf16Le(bytes);
  const auto& tables = ByteTables();
  // The map has a transparent comparator (std::less<>), so it can also be searched with string
  // views.
  if (auto it = tables.find(name); it != tables.end()) {
    const ByteTable& table = it->second;
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
      const int32_t cp = table[static_cast<uint8_t>(bytes[i])];
      // Single-byte failures are reported under the name "charmap", not the encoding's own name,
      // so the message alone does not tell which table was used.
      if (cp < 0) {
        DecodeError("charmap", bytes, i, i + 1, "character maps to <undefined>");
      }
      AppendUtf8(out, static_cast<char32_t>(cp));
    }
    return out;
  }
  for (const auto& alias : kAliases) {
    if (alias.name != name) continue;
    if (!alias.table.empty()) return DecodeCjk(bytes, alias.table);
    // The whole input is checked first and then copied as it is, because ASCII bytes are already
    // valid UTF-8.
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (static_cast<uint8_t>(bytes[i]) >= 0x80) {
        DecodeError("ascii", bytes, i, i + 1, "ordinal not in range(128)");
      }
    }
    return std::string(bytes);
  }
  // Names the encoding as the caller spelled it, not in its normalised form.
  Raise(ErrorKind::kUnknownEncoding, "unknown encoding: %s", encoding);
}

std::string DecodeWith(std::string_view bytes, std::string_view encoding) {
  // An empty name stands for no encoding at all and gets its own error kind, apart from a name
  // that is given but unknown.
  if (encoding.empty()) {
    RaiseText(ErrorKind::kWrongType, "decode() argument 'encoding' must be str, not None");
  }
  return Decode(bytes, encoding);
}

}  // namespace ks::files::readers::xls
