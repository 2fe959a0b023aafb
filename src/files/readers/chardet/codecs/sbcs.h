// File: codecs/sbcs.h
//
// Single-byte code pages: one 256-entry table per page, mapping each byte to
// a code point of the Basic Multilingual Plane, or kUndefinedByte where the
// page leaves the byte undefined. The 72 tables are read once from the
// embedded file "chardet/sbcs.bin" (made by tools/chardet/gen_tables.py) and
// are shared, read-only, by every SbcsCodec. Thread-safe.

#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "files/readers/chardet/codecs/codec.h"

namespace ks::chardet {

inline constexpr uint16_t kUndefinedByte = 0xFFFE;

struct SbcsTable {
  std::array<uint16_t, 256> entries{};
  // The UTF-8 form of each defined entry, `utf8_len` bytes long (0 when the
  // byte is undefined); saves the encoding step per byte.
  std::array<std::array<char, 3>, 256> utf8{};
  std::array<uint8_t, 256> utf8_len{};
  std::vector<uint8_t> undefined;  // the bytes left undefined, ascending
};

// The tables by canonical codec name ("cp1252", "iso8859-1", "mac-roman"...).
// Throws ks::Internal ("encprobe: ...") when the embedded file is
// damaged; that is a fault of the program, never of the data decoded.
const std::map<std::string, SbcsTable, std::less<>>& SingleByteTables();

// The table for `name`, or nullptr.
const SbcsTable* SingleByteTable(std::string_view name);

class SbcsCodec final : public Codec {
 public:
  explicit SbcsCodec(const SbcsTable& table) : table_(&table) {}

  CodecKind kind() const override { return CodecKind::kSingleByte; }
  CodecError DecodeAll(std::string_view data, std::string* out) const override;
  // Fails with a count of 0 at the first undefined byte; `final` makes no
  // difference since no byte is ever left over.
  IncResult DecodeInc(std::string_view data, bool final, std::string* out) const override;
  CodecError FlushAfter(std::string_view, size_t) const override { return CodecError::kNone; }

  // True when the table defines every byte value marked in `present`.
  bool ValidFor(const std::array<bool, 256>& present) const;

  // Decodes every byte, writing U+FFFD for an undefined one.
  void DecodeReplace(std::string_view data, std::string* out) const;

  const SbcsTable& table() const { return *table_; }

 private:
  const SbcsTable* table_;
};

}  // namespace ks::chardet
