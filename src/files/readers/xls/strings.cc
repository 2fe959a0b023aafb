/*
 * Decodes length-prefixed strings out of record bytes into UTF-8. The plain functions return the
 * text alone, while the UpdatePos ones also return where reading goes on, so a caller can parse
 * what follows the string. All four take their length through LenPrefix unless the caller already
 * knows it. The shared string table has its own loop, because its strings may run on from one
 * record body into the next.
 */
#include "files/readers/xls/strings.h"

#include <algorithm>

#include "files/readers/xls/codepage.h"

namespace ks::files::readers::xls {
namespace {

constexpr uint8_t kFlag16Bit = 0x01;
constexpr uint8_t kFlagPhonetic = 0x04;
constexpr uint8_t kFlagRichText = 0x08;
constexpr int64_t kSstReserveCap = 65536;

}  // namespace

int LenPrefix(Bytes data, int64_t pos, int prefix_size) {
  Bytes b = ClampedSlice(data, pos, pos + prefix_size);
  NeedExactly(b, static_cast<size_t>(prefix_size));
  // The cast keeps a one-byte length unsigned: 0xC8 is 200, not -56 where char is signed. Sizes
  // other than 1 are read as 16 bits, so prefix_size must be 1 or 2.
  return prefix_size == 1 ? static_cast<uint8_t>(b[0]) : LoadU16(b.data());
}

std::string UnpackString(Bytes data, int64_t pos, std::string_view encoding, int prefix_size) {
  const int n = LenPrefix(data, pos, prefix_size);
  const int64_t start = pos + prefix_size;
  return DecodeWith(ClampedSlice(data, start, start + n), encoding);
}

std::pair<std::string, int64_t> UnpackStringUpdatePos(Bytes data, int64_t pos,
                                                      std::string_view encoding, int prefix_size,
                                                      int64_t known_length) {
  int64_t n = known_length;
  if (n < 0) {
    n = LenPrefix(data, pos, prefix_size);
    pos += prefix_size;
  }
  std::string text = DecodeWith(ClampedSlice(data, pos, pos + n), encoding);
  // The position moves by the declared length even when the text was cut short, so it can lie past
  // the end: 10 bytes with a 2-byte prefix declaring 20 yield 8 bytes of text and position 22.
  return {std::move(text), pos + n};
}

std::string UnpackUnicode(Bytes data, int64_t pos, int count_size) {
  const int64_t n = LenPrefix(data, pos, count_size);
  // An empty string may lack the flags byte, so this returns before reading it.
  if (n == 0) return std::string();
  const uint8_t flags = ByteAt(data, pos + count_size);
  int64_t p = pos + count_size + 1;
  // The run count and phonetic size stand before the characters and must be stepped over; their
  // data comes after the text and does not matter here.
  if (flags & kFlagRichText) p += 2;
  if (flags & kFlagPhonetic) p += 4;
  if (flags & kFlag16Bit) return DecodeUtf16Le(ClampedSlice(data, p, p + 2 * n));
  return Latin1(ClampedSlice(data, p, p + n));
}

std::pair<std::string, int64_t> UnpackUnicodeUpdatePos(Bytes data, int64_t pos, int count_size,
                                                       int64_t known_count) {
  int64_t n = known_count;
  int64_t p = pos;
  if (n < 0) {
    n = LenPrefix(data, pos, count_size);
    p = pos + count_size;
  }
  // An empty string at the end of the data has no flags byte. With bytes left, the flags are read
  // even for a zero count.
  if (n == 0 && p >= static_cast<int64_t>(data.size())) return {std::string(), p};
  const uint8_t flags = ByteAt(data, p);
  p += 1;
  int64_t runs = 0;
  int64_t phonetic = 0;
  if (flags & kFlagRichText) {
    runs = UnpackH(ClampedSlice(data, p, p + 2));
    p += 2;
  }
  if (flags & kFlagPhonetic) {
    phonetic = I32At(data, p);
    p += 4;
  }
  std::string text;
  if (flags & kFlag16Bit) {
    text = DecodeUtf16Le(ClampedSlice(data, p, p + 2 * n));
    p += 2 * n;
  } else {
    text = Latin1(ClampedSlice(data, p, p + n));
    p += n;
  }
  // Runs and phonetic data follow the characters. From position 0 with a 2-byte count of 3, flags
  // 0x08 and 2 runs, p goes 2, 3, 5, 8 and ends at 16.
  if (flags & kFlagRichText) p += 4 * runs;
  if (flags & kFlagPhonetic) p += phonetic;
  return {std::move(text), p};
}

std::vector<std::string> UnpackSSTTable(const std::vector<Bytes>& bodies, int64_t count) {
  std::vector<std::string> strings;
  if (count <= 0 || bodies.empty()) return strings;
  // The count is only a declared number, so it may not drive the allocation beyond the cap.
  strings.reserve(static_cast<size_t>(std::min(count, kSstReserveCap)));
  // A sound table spends at least three fresh bytes per string; a negative
  // phonetic size can rewind the position, so cap the strings by the bytes.
  int64_t total_bytes = 0;
  for (Bytes body : bodies) total_bytes += static_cast<int64_t>(body.size());
  size_t body_index = 0;
  Bytes data = bodies[0];
  // The strings start after the first body's 8-byte header.
  int64_t pos = 8;
  auto next_body = [&]() {
    ++body_index;
    if (body_index >= bodies.size()) {
      RaiseText(ErrorKind::kIndexOutOfRange, "list index out of range");
    }
    data = bodies[body_index];
  };
  for (int64_t i = 0; i < count; ++i) {
    if (i > total_bytes / 3) RaiseConsistency();
    const int64_t n = UnpackH(ClampedSlice(data, pos, pos + 2));
    uint8_t flags = ByteAt(data, pos + 2);
    pos += 3;
    int64_t runs = 0;
    int64_t phonetic = 0;
    if (flags & kFlagRichText) {
      runs = UnpackH(ClampedSlice(data, pos, pos + 2));
      pos += 2;
    }
    if (flags & kFlagPhonetic) {
      phonetic = I32At(data, pos);
      pos += 4;
    }
    std::string text;
    int64_t got = 0;
    // Characters may continue in the next body, which opens with a fresh flags byte, so the width
    // can change in mid-string. For n = 10 with room for 6 narrow characters, a next body flagged
    // 0x01 supplies the other 4 from bytes 1 to 8. The run count and phonetic size were saved
    // earlier and survive the new flags.
    while (true) {
      const int64_t len = static_cast<int64_t>(data.size());
      const int64_t room = std::max<int64_t>(0, len - pos);
      int64_t available;
      if (flags & kFlag16Bit) {
        available = std::min(n - got, room / 2);
        text += DecodeUtf16Le(ClampedSlice(data, pos, pos + 2 * available));
        pos += 2 * available;
      } else {
        available = std::min(n - got, room);
        text += Latin1(ClampedSlice(data, pos, pos + available));
        pos += available;
      }
      got += available;
      if (got >= n) break;
      next_body();
      flags = ByteAt(data, 0);
      pos = 1;
    }
    for (int64_t r = 0; r < runs; ++r) {
      if (pos == static_cast<int64_t>(data.size())) {
        next_body();
        // Runs carry on without a flags byte, so reading resumes at 0, not 1.
        pos = 0;
      }
      NeedExactly(ClampedSlice(data, pos, pos + 4), 4);
      pos += 4;
    }
    pos += phonetic;
    if (pos >= static_cast<int64_t>(data.size())) {
      // Phonetic data may spill over: position 108 in a 100-byte body becomes 8 in the next one.
      pos -= static_cast<int64_t>(data.size());
      if (body_index + 1 < bodies.size()) {
        ++body_index;
        data = bodies[body_index];
      } else if (i + 1 < count) {
        RaiseConsistency();
      }
    }
    strings.push_back(std::move(text));
  }
  return strings;
}

}  // namespace ks::files::readers::xls
