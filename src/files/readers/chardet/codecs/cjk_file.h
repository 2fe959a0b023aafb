// File: codecs/cjk_file.h
//
// The East Asian table file, embedded as "chardet/cjk.bin" (made by
// tools/chardet/gen_tables.py). Layout, all integers little-endian:
//
//   "CJK1", uint32 record count, then per record a directory entry
//   (uint8 name length, the name, uint32 offset, uint32 length) and, after
//   the directory, the records back to back. Each record is a zlib stream.
//
// Decompressed, a record starts with its kind: 1 trie (trie.h), 2 ISO-2022
// and 3 HZ (iso2022.h). Records share one uint32 entry form:
//   0            no mapping;
//   bit 31       trie only: child node, index in the low 31 bits;
//   bit 30       string-pool entry, index in the low 30 bits;
//   bit 29       trie only: a GB18030 four-byte code starts here;
//   bit 28       trie only: an EUC-KR eight-byte Hangul composition;
//   otherwise    a code point plus 1.
// A string pool is uint32 count, then per string uint8 k and k uint32 code
// points.
//
// Records are decompressed on first use and kept for the life of the process.
// Damage to the file is a fault of the program, never of the data decoded:
// it throws ks::Internal with a message starting "encprobe: ".
// Thread-safe.

#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/readers/chardet/codecs/codec.h"

namespace ks::chardet {

inline constexpr uint32_t kEntryChild = 0x80000000u;
inline constexpr uint32_t kEntryString = 0x40000000u;
inline constexpr uint32_t kEntryGb4 = 0x20000000u;
inline constexpr uint32_t kEntryJamo8 = 0x10000000u;

// The decompressed bytes of the named record, or an empty view when the file
// has no such record. The view stays valid for the life of the process.
std::string_view CjkRecord(std::string_view name);

// Writes the string or the code point of a mapping entry (not 0, not a child
// and not one of the trie-only markers). Does nothing when `out` is null.
inline void WriteEntry(std::string* out, uint32_t entry, const std::vector<std::string>& strs) {
  if (out == nullptr) return;
  if (entry & kEntryString) {
    out->append(strs[entry & ~kEntryString]);
  } else {
    Put(out, entry - 1);
  }
}

// Sequential reader over a decompressed record. Every read is bounds-checked:
// a short record throws ks::Internal(`error`).
// REQUIRES: the bytes behind `data` outlive the reader (it keeps a view).
class RecordReader {
 public:
  RecordReader(std::string_view data, std::string error) : data_(data), error_(std::move(error)) {}

  uint8_t U8();
  uint32_t U32();
  int32_t I32() { return static_cast<int32_t>(U32()); }
  // Reads `count` uint32 entries into `dst`.
  void U32s(size_t count, uint32_t* dst);
  // Reads a string pool; every string becomes UTF-8 text.
  std::vector<std::string> Strings();
  // Checks that every entry of a table is well formed: a code point that is
  // a Unicode scalar value, a string index inside `strs`, and, when
  // `child_limit` is not 0, a child index below it.
  void CheckEntries(const uint32_t* entries, size_t count, size_t strs, uint32_t child_limit) const;

  [[noreturn]] void Fail() const;

 private:
  std::string_view data_;
  size_t pos_ = 0;
  std::string error_;
};

}  // namespace ks::chardet
