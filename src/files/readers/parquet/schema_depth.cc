#include "files/readers/parquet/schema_depth.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace ks::files::readers::parquet {
namespace {

constexpr std::string_view kMagic = "PAR1";
constexpr size_t kTailBytes = 8;  // the footer's length, then the magic
constexpr size_t kMaxVarintBytes = 10;

// Field and element types of the Thrift compact protocol.
enum CompactType : uint8_t {
  kStop = 0,
  kTrue = 1,
  kFalse = 2,
  kByte = 3,
  kI16 = 4,
  kI32 = 5,
  kI64 = 6,
  kDouble = 7,
  kBinary = 8,
  kList = 9,
  kSet = 10,
  kMap = 11,
  kStruct = 12,
  kUuid = 13,
};

// The fields of the footer's records that are read; the rest are skipped.
constexpr int16_t kFileMetaDataSchema = 2;
constexpr int16_t kSchemaElementNumChildren = 5;

enum class Verdict { kWithin, kTooDeep, kUnreadable };

// Reads the footer's FileMetaData record up to its schema. Every count read
// is checked against the bytes left, so a forged count cannot make it loop
// long; records are skipped with their nesting bounded by max_depth.
class FooterReader {
 public:
  FooterReader(std::string_view footer, size_t max_depth) : bytes_(footer), max_depth_(max_depth) {}

  Verdict Read() {
    int16_t field_id = 0;
    for (;;) {
      uint8_t type = kStop;
      if (!FieldHeader(field_id, type)) return Verdict::kUnreadable;
      if (type == kStop) return Verdict::kWithin;  // no schema: the database answers
      if (field_id == kFileMetaDataSchema && type == kList) return Schema();
      if (!SkipValue(type, 1, false)) return Failure();
    }
  }

 private:
  Verdict Failure() const { return too_deep_ ? Verdict::kTooDeep : Verdict::kUnreadable; }

  size_t Left() const { return bytes_.size() - pos_; }

  std::optional<uint8_t> Byte() {
    if (pos_ >= bytes_.size()) return std::nullopt;
    return static_cast<uint8_t>(bytes_[pos_++]);
  }

  std::optional<uint64_t> Varint() {
    uint64_t value = 0;
    for (size_t shift = 0; shift < 7 * kMaxVarintBytes; shift += 7) {
      const std::optional<uint8_t> b = Byte();
      if (!b) return std::nullopt;
      value |= static_cast<uint64_t>(*b & 0x7f) << shift;
      if ((*b & 0x80) == 0) return value;
    }
    return std::nullopt;
  }

  std::optional<int64_t> ZigZag() {
    const std::optional<uint64_t> raw = Varint();
    if (!raw) return std::nullopt;
    return static_cast<int64_t>(*raw >> 1) ^ -static_cast<int64_t>(*raw & 1);
  }

  bool SkipBytes(uint64_t count) {
    if (count > Left()) return false;
    pos_ += static_cast<size_t>(count);
    return true;
  }

  // Reads a field's header: its type, and its id from the previous one.
  // A stop byte gives kStop.
  bool FieldHeader(int16_t& field_id, uint8_t& type) {
    const std::optional<uint8_t> header = Byte();
    if (!header) return false;
    type = *header & 0x0f;
    if (type == kStop) return true;
    if (const uint8_t delta = *header >> 4; delta != 0) {
      field_id = static_cast<int16_t>(field_id + delta);
      return true;
    }
    const std::optional<int64_t> id = ZigZag();
    if (!id) return false;
    field_id = static_cast<int16_t>(*id);
    return true;
  }

  // Reads a list's or set's header. Every element takes a byte at least.
  bool ListHeader(uint64_t& size, uint8_t& element_type) {
    const std::optional<uint8_t> header = Byte();
    if (!header) return false;
    element_type = *header & 0x0f;
    size = *header >> 4;
    if (size == 15) {
      const std::optional<uint64_t> long_size = Varint();
      if (!long_size) return false;
      size = *long_size;
    }
    return size <= Left();
  }

  // Skips a value of `type` at `nesting` records deep. A boolean takes a
  // byte of its own only as an element of a list.
  bool SkipValue(uint8_t type, size_t nesting, bool in_list) {
    switch (type) {
      case kTrue:
      case kFalse:
        return !in_list || SkipBytes(1);
      case kByte:
        return SkipBytes(1);
      case kI16:
      case kI32:
      case kI64:
        return Varint().has_value();
      case kDouble:
        return SkipBytes(8);
      case kUuid:
        return SkipBytes(16);
      case kBinary: {
        const std::optional<uint64_t> length = Varint();
        return length && SkipBytes(*length);
      }
      case kList:
      case kSet:
        return SkipList(nesting);
      case kMap:
        return SkipMap(nesting);
      case kStruct:
        return SkipStruct(nesting);
      default:
        return false;
    }
  }

  bool Deeper(size_t nesting) {
    if (nesting < max_depth_) return true;
    too_deep_ = true;
    return false;
  }

  bool SkipList(size_t nesting) {
    if (!Deeper(nesting)) return false;
    uint64_t size = 0;
    uint8_t element_type = kStop;
    if (!ListHeader(size, element_type)) return false;
    for (uint64_t idx = 0; idx < size; ++idx) {
      if (!SkipValue(element_type, nesting + 1, true)) return false;
    }
    return true;
  }

  bool SkipMap(size_t nesting) {
    if (!Deeper(nesting)) return false;
    const std::optional<uint64_t> size = Varint();
    if (!size || *size > Left()) return false;
    if (*size == 0) return true;
    const std::optional<uint8_t> types = Byte();
    if (!types) return false;
    for (uint64_t idx = 0; idx < *size; ++idx) {
      if (!SkipValue(*types >> 4, nesting + 1, true) ||
          !SkipValue(*types & 0x0f, nesting + 1, true)) {
        return false;
      }
    }
    return true;
  }

  bool SkipStruct(size_t nesting) {
    if (!Deeper(nesting)) return false;
    int16_t field_id = 0;
    for (;;) {
      uint8_t type = kStop;
      if (!FieldHeader(field_id, type)) return false;
      if (type == kStop) return true;
      if (!SkipValue(type, nesting + 1, false)) return false;
    }
  }

  // Reads one SchemaElement record and gives its number of children (none
  // when the field is absent).
  std::optional<int64_t> SchemaElementChildren() {
    int64_t children = 0;
    int16_t field_id = 0;
    for (;;) {
      uint8_t type = kStop;
      if (!FieldHeader(field_id, type)) return std::nullopt;
      if (type == kStop) return children;
      if (field_id == kSchemaElementNumChildren && type == kI32) {
        const std::optional<int64_t> value = ZigZag();
        if (!value) return std::nullopt;
        children = *value;
      } else if (!SkipValue(type, 3, false)) {
        return std::nullopt;
      }
    }
  }

  // The schema is its elements in depth-first order, each group followed by
  // its children: the depth of an element is the number of groups that still
  // have children to come.
  Verdict Schema() {
    uint64_t size = 0;
    uint8_t element_type = kStop;
    if (!ListHeader(size, element_type) || element_type != kStruct) return Verdict::kUnreadable;
    std::vector<int64_t> children_left;  // per open group, the root first
    for (uint64_t idx = 0; idx < size; ++idx) {
      const std::optional<int64_t> children = SchemaElementChildren();
      if (!children) return Failure();
      while (!children_left.empty() && children_left.back() <= 0) children_left.pop_back();
      if (!children_left.empty()) --children_left.back();
      if (children_left.size() > max_depth_) return Verdict::kTooDeep;
      if (*children > 0) children_left.push_back(*children);
    }
    return Verdict::kWithin;
  }

  std::string_view bytes_;
  size_t pos_ = 0;
  const size_t max_depth_;
  bool too_deep_ = false;
};

}  // namespace

bool SchemaNestsDeeperThan(std::string_view file, size_t max_depth) {
  if (file.size() < kMagic.size() + kTailBytes || !file.ends_with(kMagic)) return false;
  const size_t tail = file.size() - kTailBytes;
  const auto* length_bytes = reinterpret_cast<const unsigned char*>(file.data() + tail);
  const uint32_t length =
      static_cast<uint32_t>(length_bytes[0]) | static_cast<uint32_t>(length_bytes[1]) << 8 |
      static_cast<uint32_t>(length_bytes[2]) << 16 | static_cast<uint32_t>(length_bytes[3]) << 24;
  if (length > tail) return false;
  return FooterReader(file.substr(tail - length, length), max_depth).Read() == Verdict::kTooDeep;
}

}  // namespace ks::files::readers::parquet
