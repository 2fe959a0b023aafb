/*
 * Decodes the ISO-2022 variants and HZ into UTF-8, using tables parsed from the embedded records.
 * LoadIso parses a variant's record once and caches it under iso_mu, while LoadHz keeps a single
 * static table. Iso2022Codec walks the bytes with the designated sets and the shift flag in local
 * variables and hands designation escapes to ProcessEsc; HzCodec needs only one mode flag. Because
 * this state ends with the call, text left over by a non-final call must be presented again
 * together with everything before it.
 */
#include "files/readers/chardet/codecs/iso2022.h"

#include <map>
#include <memory>
#include <mutex>

#include "files/readers/chardet/codecs/cjk_file.h"

namespace ks::chardet {
namespace {

constexpr uint8_t kIsoKind = 2;
constexpr size_t kOneByteEntries = 96;
// A row of 256 for each lead byte 0x20 to 0x7F, so any second byte is a valid index and unmapped
// pairs simply hold 0.
constexpr size_t kTwoByteEntries = 96 * 256;
constexpr uint8_t kAscii = 'B';
constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kSo = 0x0E;
constexpr uint8_t kSi = 0x0F;
constexpr uint8_t kLf = 0x0A;
// Added to the final byte of a two-byte set to keep it apart from a one-byte set with the same
// letter: 'B' is 0x42 for ASCII, while ESC $ B gives 0xC2.
constexpr uint8_t kTwoByteKey = 0x80;
constexpr size_t kMaxEscLength = 15;

// cfg holds the kCfg bits the decoder tests. iso2022_kr has none set, so SO and SI switch sets
// there, and neither G2 nor the ESC & @ prefix is recognised.
struct Variant {
  std::string_view name;
  int cfg;
};
constexpr Variant kVariants[] = {
    {"iso2022_jp", 5},   {"iso2022_jp_1", 5},   {"iso2022_jp_2", 7}, {"iso2022_jp_2004", 5},
    {"iso2022_jp_3", 5}, {"iso2022_jp_ext", 5}, {"iso2022_kr", 0},
};

std::unique_ptr<IsoTables> ParseIso(std::string_view name) {
  // An unknown name yields an empty view, so the first U8 below throws.
  RecordReader reader(CjkRecord(name), "encprobe: bad iso2022 record " + std::string(name));
  if (reader.U8() != kIsoKind) reader.Fail();
  auto tables = std::make_unique<IsoTables>();
  // -1 marks a key without a table; 0 would be taken for the first set.
  tables->set_by_key.fill(-1);
  tables->g2_by_key.fill(-1);
  const uint8_t set_count = reader.U8();
  for (uint8_t i = 0; i < set_count; ++i) {
    const uint8_t key = reader.U8();
    IsoCharset set;
    set.width = reader.U8();
    if (set.width != 1 && set.width != 2) reader.Fail();
    set.entries.resize(set.width == 1 ? kOneByteEntries : kTwoByteEntries);
    reader.U32s(set.entries.size(), set.entries.data());
    // The index is taken before the push, when the size equals the position the new set will get.
    tables->set_by_key[key] = static_cast<int16_t>(tables->sets.size());
    tables->sets.push_back(std::move(set));
  }
  const uint8_t g2_count = reader.U8();
  for (uint8_t i = 0; i < g2_count; ++i) {
    const uint8_t key = reader.U8();
    tables->g2_by_key[key] = static_cast<int16_t>(tables->g2.size());
    tables->g2.emplace_back();
    reader.U32s(256, tables->g2.back().data());
  }
  tables->strs = reader.Strings();
  // The checks wait until here because the string pool follows the tables in the record, and
  // string indices can only be judged once its size is known.
  for (const IsoCharset& set : tables->sets) {
    reader.CheckEntries(set.entries.data(), set.entries.size(), tables->strs.size(), 0);
  }
  for (const auto& g2 : tables->g2) {
    reader.CheckEntries(g2.data(), g2.size(), tables->strs.size(), 0);
  }
  return tables;
}

std::mutex iso_mu;

}  // namespace

std::optional<int> Iso2022Config(std::string_view name) {
  for (const Variant& variant : kVariants) {
    if (variant.name == name) return variant.cfg;
  }
  return std::nullopt;
}

const IsoTables& LoadIso(std::string_view name) {
  // guarded by iso_mu; tables are never changed or freed once stored.
  static auto* const cache = new std::map<std::string, std::unique_ptr<IsoTables>, std::less<>>();
  // Parsing happens under the lock and takes record_mu inside it. Keep that order: code holding
  // record_mu must not call LoadIso.
  std::lock_guard<std::mutex> lock(iso_mu);
  if (const auto it = cache->find(name); it != cache->end()) return *it->second;
  auto tables = ParseIso(name);
  const IsoTables& ref = *tables;
  cache->emplace(std::string(name), std::move(tables));
  return ref;
}

// Parses the escape at the start of data and, if it names a usable set, stores that set's key in
// designations. On failure or incomplete input designations is left untouched.
Iso2022Codec::EscResult Iso2022Codec::ProcessEsc(const IsoTables& tables,
                                                 std::array<uint8_t, 3>& designations,
                                                 std::string_view data) const {
  const auto at = [&](size_t pos) { return static_cast<uint8_t>(data[pos]); };
  const EscResult bad{EscStatus::kUndecodable, 0};
  size_t length = 0;
  // Looks for the final byte, a capital letter or '@'; length then counts from ESC through it, 3
  // for ESC $ B and 4 for ESC $ ( D. The bound keeps a long run without a final byte from being
  // reported as incomplete for ever.
  for (size_t p = 1; p <= kMaxEscLength;) {
    if (p >= data.size()) return {EscStatus::kIncomplete, 0};
    const uint8_t byte = at(p);
    if ((byte >= 'A' && byte <= 'Z') || byte == '@') {
      length = p + 1;
      break;
    }
    // Steps over '&', '@' and the second ESC, since '@' would otherwise end the search. In ESC & @
    // ESC $ B, p goes from 1 to 4 and length becomes 6.
    if ((cfg_ & kCfgJisPrefix) && byte == '&' && p + 1 < data.size() && at(p + 1) == '@') {
      p += 3;
    } else {
      ++p;
    }
  }
  if (length == 0) return bad;
  size_t slot = 0;
  uint8_t key = 0;
  if (length == 3) {
    if (at(1) == '$') {
      key = static_cast<uint8_t>(at(2) + kTwoByteKey);
    } else {
      key = at(2);
      if (at(1) == '(') {
        slot = 0;
      } else if (at(1) == ')') {
        slot = 1;
      } else if (at(1) == '.' && (cfg_ & kCfgUseG2)) {
        slot = 2;
      } else {
        return bad;
      }
    }
  } else if (length == 4) {
    if (at(1) != '$') return bad;
    if (at(2) == '(') {
      slot = 0;
    } else if (at(2) == ')') {
      slot = 1;
    } else {
      return bad;
    }
    key = static_cast<uint8_t>(at(3) + kTwoByteKey);
  } else if (length == 6 && (cfg_ & kCfgJisPrefix) && at(3) == kEsc && at(4) == '$' &&
             at(5) == 'B') {
    key = 'B' + kTwoByteKey;
  } else {
    return bad;
  }
  // ASCII is copied without a table, so it is the one key accepted without a lookup.
  if (key != kAscii && tables.Set(key) == nullptr) return bad;
  designations[slot] = key;
  return {EscStatus::kOk, length};
}

CodecError Iso2022Codec::DecodeAll(std::string_view data, std::string* out) const {
  return DecodeInc(data, true, out).error;
}

IncResult Iso2022Codec::DecodeInc(std::string_view data, bool final, std::string* out) const {
  const IsoTables& tables = LoadIso(name_);
  std::array<uint8_t, 3> g = {kAscii, kAscii, kAscii};
  bool shifted = false;  // G1 active
  bool escape_through = false;
  const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
  const size_t size = data.size();
  const auto cut_off = [&](size_t at) {
    return final ? IncResult{at, CodecError::kUndecodable} : IncResult{at, CodecError::kNone};
  };
  const auto fail = [](size_t at) { return IncResult{at, CodecError::kUndecodable}; };
  if (out != nullptr) out->reserve(out->size() + size);
  size_t i = 0;
  while (i < size) {
    const uint8_t c = bytes[i];
    // An ESC of a form not handled below is kept as text. What follows is copied without a set
    // lookup, up to and including the first capital letter or '@'.
    if (escape_through) {
      Put(out, c);
      ++i;
      if (c == '@' || (c >= 'A' && c <= 'Z')) escape_through = false;
      continue;
    }
    if (c == kEsc) {
      if (i + 1 == size) return cut_off(i);
      const uint8_t next = bytes[i + 1];
      if (next == '(' || next == ')' || next == '$' || next == '&' || next == '.') {
        const EscResult esc = ProcessEsc(tables, g, data.substr(i));
        // Stops in front of the ESC, so a non-final call reports the whole sequence as left over.
        if (esc.status == EscStatus::kIncomplete) return cut_off(i);
        if (esc.status == EscStatus::kUndecodable) return fail(i);
        i += esc.length;
        continue;
      }
      // Takes a single character from G2 and leaves G0, G1 and the shift flag alone. The three
      // bytes are ESC, N and the character.
      if ((cfg_ & kCfgUseG2) && next == 'N') {
        if (i + 2 >= size) return cut_off(i);
        const uint8_t x = bytes[i + 2];
        if (g[2] == kAscii) {
          if (x >= 0x80) return fail(i);
          Put(out, x);
        } else {
          const int16_t index = tables.g2_by_key[g[2]];
          // ProcessEsc checked the key against the ordinary sets only, so a G2 table for it may
          // still be absent.
          if (index < 0) return fail(i);
          const uint32_t e = tables.g2[static_cast<size_t>(index)][x];
          if (e == 0) return fail(i);
          WriteEntry(out, e, tables.strs);
        }
        i += 3;
        continue;
      }
      Put(out, kEsc);
      escape_through = true;
      ++i;
      continue;
    }
    if (!(cfg_ & kCfgNoShift) && c == kSi) {
      shifted = false;
      ++i;
      continue;
    }
    if (!(cfg_ & kCfgNoShift) && c == kSo) {
      shifted = true;
      ++i;
      continue;
    }
    // A line feed returns to G0 but keeps the designations, so a set chosen by an escape stays in
    // force on the next line.
    if (c == kLf) {
      Put(out, c);
      shifted = false;
      ++i;
      continue;
    }
    // Control characters pass through whichever set is active. This also keeps c - 0x20 below from
    // going negative.
    if (c < 0x20) {
      Put(out, c);
      ++i;
      continue;
    }
    // What remains is 0x20 to 0x7F, so c - 0x20 is at most 95 and fits both table sizes.
    if (c >= 0x80) return fail(i);
    const uint8_t key = shifted ? g[1] : g[0];
    if (key == kAscii) {
      Put(out, c);
      ++i;
      continue;
    }
    const IsoCharset* set = tables.Set(key);
    if (set == nullptr) return fail(i);
    uint32_t e = 0;
    if (set->width == 2) {
      if (i + 1 == size) return cut_off(i);
      // Bytes 0x24 0x22 select entry 4 * 256 + 34 = 1058.
      e = set->entries[static_cast<size_t>(c - 0x20) * 256 + bytes[i + 1]];
    } else {
      e = set->entries[c - 0x20];
    }
    // Must come before WriteEntry, which subtracts 1 from a plain entry and would wrap on 0.
    if (e == 0) return fail(i);
    WriteEntry(out, e, tables.strs);
    i += static_cast<size_t>(set->width);
  }
  return {size, CodecError::kNone};
}

// ---------------------------------------------------------------------------
// HZ.

namespace {

constexpr uint8_t kHzKind = 3;
// 128 lead bytes times 256 second bytes.
constexpr size_t kHzEntries = 32768;

}  // namespace

const HzTables& LoadHz() {
  // The unique_ptr frees a half-built table if the reader throws, and the next call then starts
  // afresh. After release the table lives as long as the process.
  static const HzTables* const tables = [] {
    auto t = std::make_unique<HzTables>();
    RecordReader reader(CjkRecord("hz"), "encprobe: bad hz record");
    if (reader.U8() != kHzKind) reader.Fail();
    t->entries.resize(kHzEntries);
    reader.U32s(kHzEntries, t->entries.data());
    t->strs = reader.Strings();
    reader.CheckEntries(t->entries.data(), t->entries.size(), t->strs.size(), 0);
    return t.release();
  }();
  return *tables;
}

CodecError HzCodec::DecodeAll(std::string_view data, std::string* out) const {
  return DecodeInc(data, true, out).error;
}

IncResult HzCodec::DecodeInc(std::string_view data, bool final, std::string* out) const {
  const HzTables& tables = LoadHz();
  const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
  const size_t size = data.size();
  const auto cut_off = [&](size_t at) {
    return final ? IncResult{at, CodecError::kUndecodable} : IncResult{at, CodecError::kNone};
  };
  if (out != nullptr) out->reserve(out->size() + size);
  bool gb = false;
  size_t i = 0;
  while (i < size) {
    const uint8_t c = bytes[i];
    // A tilde is never a lead byte, even in GB mode, where only "~}" is accepted; a second "~{"
    // there is an error.
    if (c == '~') {
      if (i + 1 == size) return cut_off(i);
      const uint8_t d = bytes[i + 1];
      if (!gb && d == '~') {
        Put(out, '~');
      } else if (!gb && d == '{') {
        gb = true;
      } else if (!gb && d == '\n') {
        // line continuation: nothing is written
      } else if (gb && d == '}') {
        gb = false;
      } else {
        return {i, CodecError::kUndecodable};
      }
      i += 2;
      continue;
    }
    // Applies in both modes and keeps the table index below 128 * 256.
    if (c >= 0x80) return {i, CodecError::kUndecodable};
    if (!gb) {
      Put(out, c);
      ++i;
      continue;
    }
    if (i + 1 == size) return cut_off(i);
    // The lead byte is used without an offset, unlike in the ISO-2022 tables: 0x30 0x21 selects
    // entry 48 * 256 + 33 = 12321.
    const uint32_t e = tables.entries[static_cast<size_t>(c) * 256 + bytes[i + 1]];
    if (e == 0) return {i, CodecError::kUndecodable};
    WriteEntry(out, e, tables.strs);
    i += 2;
  }
  // Input that ends in GB mode without a closing "~}" is accepted, even when final is true.
  return {size, CodecError::kNone};
}

}  // namespace ks::chardet
