/*
 * Finds named records in the embedded table file, inflates each on first request and reads fields
 * out of the result. CjkRecord looks the name up in the directory, which is parsed once, and
 * stores the inflated bytes in a map guarded by record_mu. RecordReader then walks such a view
 * from front to back, with pos_ never passing the end. Table loaders read the entries and the
 * string pool first and call CheckEntries afterwards, so that decoding can use entries without
 * testing them again.
 */
#include "files/readers/chardet/codecs/cjk_file.h"

#include <absl/strings/str_format.h>
#include <zlib.h>

#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "base/embedded.h"
#include "base/errors.h"

namespace ks::chardet {
namespace {

constexpr std::string_view kCjkFile = "chardet/cjk.bin";
constexpr std::string_view kCjkMagic = "CJK1";
// No record of the program's file comes near this; it only bounds the work
// should the file be damaged.
constexpr size_t kMaxRecordBytes = 16u << 20;

[[noreturn]] void CorruptFile() { throw ks::Internal("encprobe: corrupt data/cjk.bin"); }

// Assembled byte by byte, so neither alignment nor the host's byte order matters: 01 02 00 00
// gives 513. The caller must have checked that four bytes exist at pos.
uint32_t ReadU32(std::string_view data, size_t pos) {
  const auto* p = reinterpret_cast<const unsigned char*>(data.data()) + pos;
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Name -> compressed bytes (views into the embedded file).
std::map<std::string, std::string_view, std::less<>> ReadDirectory() {
  const std::optional<std::string_view> file = ks::Embedded(kCjkFile);
  if (!file || file->size() < 8 || file->substr(0, 4) != kCjkMagic) CorruptFile();
  const uint32_t count = ReadU32(*file, 4);
  std::map<std::string, std::string_view, std::less<>> directory;
  size_t pos = 8;
  for (uint32_t i = 0; i < count; ++i) {
    if (pos >= file->size()) CorruptFile();
    const size_t name_len = static_cast<uint8_t>((*file)[pos]);
    // pos is below the size here, so the subtraction cannot wrap. A two-byte name needs 1 + 2 + 8
    // = 11 bytes.
    if (file->size() - pos < 1 + name_len + 8) CorruptFile();
    const std::string name(file->substr(pos + 1, name_len));
    const uint32_t offset = ReadU32(*file, pos + 1 + name_len);
    const uint32_t length = ReadU32(*file, pos + 5 + name_len);
    // The offset is tested first so that the subtraction cannot wrap; adding offset and length
    // could overflow 32 bits.
    if (offset > file->size() || length > file->size() - offset) CorruptFile();
    directory[name] = file->substr(offset, length);
    pos += 1 + name_len + 8;
  }
  return directory;
}

const std::map<std::string, std::string_view, std::less<>>& Directory() {
  // Never deleted, so references stay good even during shutdown. If ReadDirectory throws, the
  // static stays uninitialised and the next call tries again.
  static const auto* const directory =
      new std::map<std::string, std::string_view, std::less<>>(ReadDirectory());
  return *directory;
}

std::string Inflate(std::string_view name, std::string_view compressed) {
  const auto fail = [&](const char* why) -> ks::Internal {
    return ks::Internal(absl::StrFormat("encprobe: corrupt table for %s: %s", name, why));
  };
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) throw fail("cannot start decompressor");
  // Created only after inflateInit succeeded; from here every exit, including the throws, releases
  // zlib's state.
  const std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&stream, inflateEnd);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  stream.avail_in = static_cast<uInt>(compressed.size());
  std::string out;
  char chunk[1 << 16];
  while (true) {
    stream.next_out = reinterpret_cast<Bytef*>(chunk);
    stream.avail_out = sizeof(chunk);
    const int rc = inflate(&stream, Z_NO_FLUSH);
    // Appended before rc is looked at, because the call that reports Z_STREAM_END can also deliver
    // the last bytes.
    out.append(chunk, sizeof(chunk) - stream.avail_out);
    if (out.size() > kMaxRecordBytes) throw fail("record too large");
    if (rc == Z_STREAM_END) return out;
    if (rc != Z_OK) throw fail(stream.msg != nullptr ? stream.msg : "unexpected end of data");
    // No input left while output room remains means the stream was cut short. With the chunk full,
    // zlib may still hold output, so the loop goes round again.
    if (stream.avail_in == 0 && stream.avail_out != 0) throw fail("unexpected end of data");
  }
}

// Held during decompression too, so two threads cannot inflate the same record twice; requests for
// other records wait meanwhile.
std::mutex record_mu;

}  // namespace

std::string_view CjkRecord(std::string_view name) {
  const auto& directory = Directory();
  // guarded by record_mu; records are never changed or freed once stored.
  static auto* const records =
      new std::map<std::string, std::unique_ptr<const std::string>, std::less<>>();
  std::lock_guard<std::mutex> lock(record_mu);
  if (const auto it = records->find(name); it != records->end()) return *it->second;
  const auto entry = directory.find(name);
  if (entry == directory.end()) return {};
  auto bytes = std::make_unique<const std::string>(Inflate(name, entry->second));
  // The view survives the move below: moving the unique_ptr leaves the string object where it is.
  const std::string_view view = *bytes;
  records->emplace(std::string(name), std::move(bytes));
  return view;
}

void RecordReader::Fail() const { throw ks::Internal(error_); }

uint8_t RecordReader::U8() {
  if (pos_ >= data_.size()) Fail();
  return static_cast<uint8_t>(data_[pos_++]);
}

uint32_t RecordReader::U32() {
  if (data_.size() - pos_ < 4) Fail();
  const uint32_t value = ReadU32(data_, pos_);
  pos_ += 4;
  return value;
}

void RecordReader::U32s(size_t count, uint32_t* dst) {
  // Dividing the bytes left avoids overflow in 4 * count: with 10 bytes left, a count of 2 passes
  // and 3 fails.
  if ((data_.size() - pos_) / 4 < count) Fail();
  for (size_t i = 0; i < count; ++i) dst[i] = ReadU32(data_, pos_ + 4 * i);
  pos_ += 4 * count;
}

namespace {

bool IsScalar(uint32_t cp) { return cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF); }

}  // namespace

std::vector<std::string> RecordReader::Strings() {
  const uint32_t count = U32();
  // Each string takes at least its length byte, so a larger count must be damage; this also bounds
  // the reserve.
  if (count > data_.size()) Fail();
  std::vector<std::string> strs;
  strs.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t k = U8();
    std::string text;
    for (uint8_t j = 0; j < k; ++j) {
      const uint32_t cp = U32();
      if (!IsScalar(cp)) Fail();
      Put(&text, cp);
    }
    strs.push_back(std::move(text));
  }
  return strs;
}

void RecordReader::CheckEntries(const uint32_t* entries, size_t count, size_t strs,
                                uint32_t child_limit) const {
  // Markers are tested from the highest bit down, as a child index may itself have lower marker
  // bits set. Without a marker the value is a code point plus 1, so 0x42 stands for U+0041.
  for (size_t i = 0; i < count; ++i) {
    const uint32_t e = entries[i];
    if (e == 0) continue;
    if (e & kEntryChild) {
      if (child_limit == 0 || (e & ~kEntryChild) >= child_limit) Fail();
    } else if (e & kEntryString) {
      if ((e & ~kEntryString) >= strs) Fail();
    } else if (e & (kEntryGb4 | kEntryJamo8)) {
      if (child_limit == 0) Fail();  // only tries carry these markers
    } else if (!IsScalar(e - 1)) {
      Fail();
    }
  }
}

}  // namespace ks::chardet
