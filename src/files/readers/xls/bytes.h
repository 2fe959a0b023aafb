// File: files/readers/xls/bytes.h
//
// Bounded byte access for record data. Every range taken out of file bytes is
// clamped to the data (never a failure); every fixed-width field is checked
// against the bytes it got and fails with the reader's short-data message.
// Nothing here reads outside the view it is given.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "files/readers/xls/reader_error.h"

namespace ks::files::readers::xls {

using Bytes = std::string_view;

// Positions below zero count from the end (and stop at 0); past the end stop
// at the end; an end before the start gives no bytes.
inline Bytes ClampedSlice(Bytes data, int64_t start, int64_t end) {
  const int64_t len = static_cast<int64_t>(data.size());
  auto fix = [len](int64_t p) {
    if (p < 0) p += len;
    if (p < 0) p = 0;
    if (p > len) p = len;
    return p;
  };
  start = fix(start);
  end = fix(end);
  if (end <= start) return Bytes();
  return data.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}

// The byte at pos (negative counts from the end); outside the data raises
// "index out of range".
inline uint8_t ByteAt(Bytes data, int64_t pos) {
  const int64_t len = static_cast<int64_t>(data.size());
  if (pos < 0) pos += len;
  if (pos < 0 || pos >= len) {
    RaiseText(ErrorKind::kIndexOutOfRange, "index out of range");
  }
  return static_cast<uint8_t>(data[static_cast<size_t>(pos)]);
}

// Raw little-endian loads. REQUIRES: the bytes are there.
inline uint16_t LoadU16(const char* p) {
  return static_cast<uint16_t>(static_cast<uint8_t>(p[0]) | (static_cast<uint8_t>(p[1]) << 8));
}
inline uint32_t LoadU32(const char* p) {
  return static_cast<uint32_t>(static_cast<uint8_t>(p[0])) |
         (static_cast<uint32_t>(static_cast<uint8_t>(p[1])) << 8) |
         (static_cast<uint32_t>(static_cast<uint8_t>(p[2])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(p[3])) << 24);
}
inline int32_t LoadI32(const char* p) { return static_cast<int32_t>(LoadU32(p)); }
inline double LoadF64(const char* p) {
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | static_cast<uint8_t>(p[i]);
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// Fails with the short-data message naming `n` unless data holds at least n.
inline void NeedAtLeast(Bytes data, size_t n) {
  if (data.size() < n) RaiseShort(static_cast<int>(n));
}
// Fails with the short-data message naming `n` unless data holds exactly n.
inline void NeedExactly(Bytes data, size_t n) {
  if (data.size() != n) RaiseShort(static_cast<int>(n));
}

// Checked field reads at a position: the clamped range must hold the whole
// field, else the short-data message naming the field's width.
inline uint16_t U16At(Bytes data, int64_t pos) {
  Bytes b = ClampedSlice(data, pos, pos + 2);
  NeedExactly(b, 2);
  return LoadU16(b.data());
}
inline uint32_t U32At(Bytes data, int64_t pos) {
  Bytes b = ClampedSlice(data, pos, pos + 4);
  NeedExactly(b, 4);
  return LoadU32(b.data());
}
inline int32_t I32At(Bytes data, int64_t pos) { return static_cast<int32_t>(U32At(data, pos)); }

// The unsigned 16-bit value of exactly two bytes (else short data naming 2).
inline uint16_t UnpackH(Bytes b) {
  NeedExactly(b, 2);
  return LoadU16(b.data());
}

}  // namespace ks::files::readers::xls
