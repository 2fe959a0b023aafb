/*
 * Steps through tag-length-value data one value at a time, over a span that shrinks from the
 * front. Read takes the tag and then the length, and ReadExpected adds a demand for one type; both
 * work on a copy of the span and store it back only on success. IntegerValue and OidText decode
 * content bytes, which still point into the caller's buffer, so that buffer must outlive every
 * Value.
 */
#include "certs/der.h"

namespace ks::certs::der {
namespace {

// Longer length fields are refused: no input here comes near 4 GiB.
constexpr int kMaxLengthBytes = 4;
// Four digits of 7 bits make 28 bits, which fit the 32-bit tag.
constexpr int kMaxTagBytes = 4;

// Moves `in` even when it fails, so Read hands it a copy.
bool ReadTag(Bytes& in, Value& value) {
  if (in.empty()) return false;
  const unsigned char first = in[0];
  in = in.subspan(1);
  value.tag_class = first >> 6;
  value.constructed = (first & 0x20) != 0;
  value.tag = first & 0x1f;
  if (value.tag != 0x1f) return true;
  // High tag number form: base-128 digits, the last one without its top bit.
  value.tag = 0;
  for (int count = 0; count < kMaxTagBytes; ++count) {
    if (in.empty()) return false;
    const unsigned char digit = in[0];
    in = in.subspan(1);
    value.tag = (value.tag << 7) | (digit & 0x7f);
    if ((digit & 0x80) == 0) return true;
  }
  return false;
}

}  // namespace

std::optional<Value> Read(Bytes& in, bool allow_indefinite) {
  Bytes rest = in;
  Value value;
  if (!ReadTag(rest, value) || rest.empty()) return std::nullopt;
  const unsigned char first = rest[0];
  rest = rest.subspan(1);
  size_t length = 0;
  // Only a constructed value can have no stated length, since its end is marked by a nested
  // end-of-contents value.
  if (first == 0x80) {
    if (!allow_indefinite || !value.constructed) return std::nullopt;
    value.indefinite = true;
    value.content = rest;
    in = {};
    return value;
  }
  if (first < 0x80) {
    length = first;
  } else {
    const int count = first & 0x7f;
    if (count > kMaxLengthBytes || static_cast<size_t>(count) > rest.size()) return std::nullopt;
    // Big-endian: 82 01 0A gives count 2 and length 0x010A, or 266.
    for (int index = 0; index < count; ++index) length = (length << 8) | rest[index];
    rest = rest.subspan(count);
  }
  if (length > rest.size()) return std::nullopt;
  value.content = rest.first(length);
  in = rest.subspan(length);
  return value;
}

std::optional<Value> ReadExpected(Bytes& in, uint32_t tag) {
  Bytes rest = in;
  auto value = Read(rest);
  if (!value || !value->Is(tag) || value->constructed != (tag == kTagSequence)) return std::nullopt;
  in = rest;
  return value;
}

std::optional<int64_t> IntegerValue(const Value& value) {
  const Bytes bytes = value.content;
  if (bytes.empty() || bytes.size() > 8) return std::nullopt;
  // Sign-extend from the first byte, then shift the rest in.
  uint64_t result = (bytes[0] & 0x80) != 0 ? ~uint64_t{0} : 0;
  // FF 7F starts from all ones and ends as -129; 00 80 starts from zero and gives 128.
  for (const unsigned char byte : bytes) result = (result << 8) | byte;
  return static_cast<int64_t>(result);
}

std::optional<std::string> OidText(Bytes content) {
  if (content.empty()) return std::nullopt;
  std::string text;
  uint64_t arc = 0;
  bool first_arc = true;
  for (size_t index = 0; index < content.size(); ++index) {
    const unsigned char byte = content[index];
    if (arc == 0 && byte == 0x80) return std::nullopt;  // a non-minimal arc
    // Tested before the shift, which would otherwise drop the top 7 bits.
    if (arc > (UINT64_MAX >> 7)) return std::nullopt;
    arc = (arc << 7) | (byte & 0x7f);
    if ((byte & 0x80) != 0) {
      if (index + 1 == content.size()) return std::nullopt;  // cut inside an arc
      continue;
    }
    if (first_arc) {
      // The first number packs two arcs as 40 * top + second: 2A is 42, giving "1.2", and 86 48
      // then adds ".840".
      const uint64_t top = arc < 40 ? 0 : (arc < 80 ? 1 : 2);
      text = std::to_string(top) + "." + std::to_string(arc - top * 40);
      first_arc = false;
    } else {
      text += "." + std::to_string(arc);
    }
    arc = 0;
  }
  return text;
}

}  // namespace ks::certs::der
