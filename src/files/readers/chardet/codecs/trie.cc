/*
 * Parses trie records and decodes multibyte text by walking them. LoadTrie parses a record at its
 * first request and keeps it; DecodeInc then walks from node 0 for each character, and the flag
 * bits of the entry it ends on select a plain code point, a stored string, a four-byte GB18030
 * code or an eight-byte Hangul sequence. Nothing is remembered between calls: a character cut off
 * by the end of the data is left out of the consumed count, so the caller can pass its bytes
 * again.
 */
#include "files/readers/chardet/codecs/trie.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "files/readers/chardet/codecs/cjk_file.h"

namespace ks::chardet {
namespace {

constexpr uint8_t kTrieKind = 1;
constexpr size_t kNodeSize = 256;
constexpr uint32_t kGbLead1 = 0x81;
constexpr uint32_t kGbDigit = 0x30;
constexpr size_t kJamoSeqLen = 8;
constexpr uint8_t kJamoLead = 0xA4;
constexpr char32_t kHangulBase = 0xAC00;

constexpr std::string_view kTrieNames[] = {
    "big5",         "big5hkscs", "cp932",          "cp949",         "cp950",  "euc_jis_2004",
    "euc_jisx0213", "euc_jp",    "euc_kr",         "gb18030",       "gb2312", "gbk",
    "johab",        "shift_jis", "shift_jis_2004", "shift_jisx0213"};

std::unique_ptr<TrieTable> ParseTrie(std::string_view name) {
  const std::string error = "encprobe: bad trie record " + std::string(name);
  RecordReader reader(CjkRecord(name), error);
  if (reader.U8() != kTrieKind) reader.Fail();
  auto table = std::make_unique<TrieTable>();
  const uint32_t node_count = reader.U32();
  // Node 0 must exist, since each lookup starts there. The upper limit is tested before the resize
  // so that a damaged count cannot ask for a huge allocation.
  if (node_count == 0 || node_count > (1u << 20)) reader.Fail();
  table->nodes.resize(static_cast<size_t>(node_count) * kNodeSize);
  reader.U32s(table->nodes.size(), table->nodes.data());
  table->strs = reader.Strings();
  // DecodeInc follows child and string indexes without bounds checks of its own and relies on this
  // one, which is given both counts.
  reader.CheckEntries(table->nodes.data(), table->nodes.size(), table->strs.size(), node_count);
  const uint32_t run_count = reader.U32();
  if (run_count > (1u << 20)) reader.Fail();
  table->gb4.resize(run_count);
  for (Gb4Run& run : table->gb4) {
    run.lin = reader.U32();
    run.cp = reader.U32();
    run.n = reader.U32();
    // Subtracting instead of adding avoids 32-bit wrap-around; a run starting at 0x10FFFF may have
    // a length of 1 at most.
    if (run.cp > 0x10FFFF || run.n > 0x110000 - run.cp) reader.Fail();
  }
  if (reader.U8() == 1) {
    for (auto* jamo : {&table->cho, &table->jung, &table->jong}) {
      for (int32_t& value : *jamo) value = reader.I32();
    }
  }
  return table;
}

std::mutex trie_mu;

}  // namespace

bool IsTrieCodec(std::string_view name) {
  return std::find(std::begin(kTrieNames), std::end(kTrieNames), name) != std::end(kTrieNames);
}

const TrieTable& LoadTrie(std::string_view name) {
  // guarded by trie_mu; tables are never changed or freed once stored.
  static auto* const tables = new std::map<std::string, std::unique_ptr<TrieTable>, std::less<>>();
  // Held during parsing too, so threads asking for the same name do not parse it twice. If parsing
  // throws, nothing is stored and a later call tries again.
  std::lock_guard<std::mutex> lock(trie_mu);
  if (const auto it = tables->find(name); it != tables->end()) return *it->second;
  auto table = ParseTrie(name);
  const TrieTable& ref = *table;
  tables->emplace(std::string(name), std::move(table));
  return ref;
}

std::optional<char32_t> TrieTable::Gb18030Four(uint8_t b0, uint8_t b1, uint8_t b2,
                                               uint8_t b3) const {
  if (b0 < 0x81 || b0 > 0xFE || b2 < 0x81 || b2 > 0xFE || b3 < 0x30 || b3 > 0x39) {
    return std::nullopt;
  }
  // A mixed-radix number with steps of 12600, 1260, 10 and 1: 81 30 81 30 is 0, 81 30 82 30 is 10
  // and 82 30 81 30 is 12600.
  const uint32_t lin =
      (((static_cast<uint32_t>(b0) - kGbLead1) * 10 + (b1 - kGbDigit)) * 126 + (b2 - kGbLead1)) *
          10 +
      (b3 - kGbDigit);
  // Finds the first run that ends beyond `lin`, which needs runs sorted and not overlapping. A run
  // with lin 100 and n 10 covers 100 to 109; an index in a gap finds the following run and is
  // rejected by the test below.
  const auto it =
      std::upper_bound(gb4.begin(), gb4.end(), lin,
                       [](uint32_t value, const Gb4Run& run) { return value < run.lin + run.n; });
  if (it == gb4.end() || it->lin > lin) return std::nullopt;
  return static_cast<char32_t>(it->cp + (lin - it->lin));
}

CodecError TrieCodec::DecodeAll(std::string_view data, std::string* out) const {
  return DecodeInc(data, true, out).error;
}

IncResult TrieCodec::DecodeInc(std::string_view data, bool final, std::string* out) const {
  const TrieTable& table = LoadTrie(name_);
  const uint32_t* const nodes = table.nodes.data();
  const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
  const size_t size = data.size();
  RawAppender sink(out, size + size / 4);
  // Both outcomes stop at the character's first byte; being cut off is an error only when no more
  // data will come.
  const auto cut_off = [&](size_t at) {
    return final ? IncResult{at, CodecError::kUndecodable} : IncResult{at, CodecError::kNone};
  };
  size_t i = 0;
  while (i < size) {
    uint32_t e = nodes[bytes[i]];
    if (bytes[i] < 0x80 && e != 0 && (e & 0xF0000000u) == 0) {
      sink.Put(e - 1);
      ++i;
      continue;
    }
    size_t j = i;
    while (e & kEntryChild) {
      ++j;
      if (j == size) return cut_off(i);
      // Child 3 with byte 0x41 reads entry 3 * 256 + 65 = 833.
      e = nodes[static_cast<size_t>(e & ~kEntryChild) * kNodeSize + bytes[j]];
    }
    if (e == 0) return {i, CodecError::kUndecodable};
    if (e & kEntryGb4) {
      // The code is read again from its first byte, so the advance is a fixed 4 and does not
      // depend on how deep the trie walk went.
      if (size - i < 4) return cut_off(i);
      const auto cp = table.Gb18030Four(bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]);
      if (!cp) return {i, CodecError::kUndecodable};
      sink.Put(*cp);
      i += 4;
      continue;
    }
    if (e & kEntryJamo8) {
      // Length is tested before content, so a short tail counts as cut off even if its bytes could
      // not form a sequence.
      if (size - i < kJamoSeqLen) return cut_off(i);
      if (bytes[i + 2] != kJamoLead || bytes[i + 4] != kJamoLead || bytes[i + 6] != kJamoLead) {
        return {i, CodecError::kUndecodable};
      }
      const int32_t cho = table.cho[bytes[i + 3]];
      const int32_t jung = table.jung[bytes[i + 5]];
      const int32_t jong = table.jong[bytes[i + 7]];
      if (cho < 0 || jung < 0 || jong < 0 || cho >= 19 || jung >= 21 || jong >= 28) {
        return {i, CodecError::kUndecodable};
      }
      // 588 is 21 * 28, the syllables per leading consonant. Indexes 0, 0, 1 give U+AC01 and the
      // largest, 18, 20, 27, give U+D7A3.
      sink.Put(kHangulBase + static_cast<char32_t>(cho * 588 + jung * 28 + jong));
      i += kJamoSeqLen;
      continue;
    }
    if (e & kEntryString) {
      sink.Append(table.strs[e & ~kEntryString]);
    } else {
      // Code points are stored plus one, which frees 0 to mean undefined: 'A' is stored as 0x42.
      sink.Put(e - 1);
    }
    i = j + 1;
  }
  return {size, CodecError::kNone};
}

}  // namespace ks::chardet
