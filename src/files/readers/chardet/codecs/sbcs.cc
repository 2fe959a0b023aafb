/*
 * Loads the embedded code-page tables once and decodes single-byte text with them. Load checks the
 * file's layout page by page, and Fill derives the UTF-8 form of each defined entry. Strict and
 * replacing decoding both go through Run and differ in what happens at an undefined byte. No call
 * leaves decoding state behind, so input may be split at any byte.
 */
#include "files/readers/chardet/codecs/sbcs.h"

#include <cstring>
#include <stdexcept>

#include "base/embedded.h"
#include "base/errors.h"

namespace ks::chardet {
namespace {

constexpr std::string_view kSbcsFile = "chardet/sbcs.bin";
constexpr std::string_view kSbcsMagic = "SBC1";
constexpr size_t kEntriesBytes = 256 * 2;

[[noreturn]] void Corrupt() { throw ks::Internal("encprobe: corrupt data/sbcs.bin"); }

// Entries are 16 bits wide, so three UTF-8 bytes are enough. `undefined` is appended to and must
// start empty; the upward loop is what keeps it ascending.
void Fill(SbcsTable& table) {
  for (int byte = 0; byte < 256; ++byte) {
    const uint16_t cp = table.entries[byte];
    auto& u = table.utf8[byte];
    if (cp == kUndefinedByte) {
      table.utf8_len[byte] = 0;
      table.undefined.push_back(static_cast<uint8_t>(byte));
    } else if (cp < 0x80) {
      u[0] = static_cast<char>(cp);
      table.utf8_len[byte] = 1;
    } else if (cp < 0x800) {
      u[0] = static_cast<char>(0xC0 | (cp >> 6));
      u[1] = static_cast<char>(0x80 | (cp & 0x3F));
      table.utf8_len[byte] = 2;
    } else {
      // For 0x20AC the three bytes come out as E2 82 AC.
      u[0] = static_cast<char>(0xE0 | (cp >> 12));
      u[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      u[2] = static_cast<char>(0x80 | (cp & 0x3F));
      table.utf8_len[byte] = 3;
    }
  }
}

std::map<std::string, SbcsTable, std::less<>> Load() {
  const std::optional<std::string_view> file = ks::Embedded(kSbcsFile);
  // The extra byte is the page count, which keeps the read of rest[0] below in bounds.
  if (!file || file->size() < kSbcsMagic.size() + 1 ||
      file->substr(0, kSbcsMagic.size()) != kSbcsMagic) {
    Corrupt();
  }
  std::string_view rest = file->substr(kSbcsMagic.size());
  const size_t count = static_cast<uint8_t>(rest[0]);
  rest.remove_prefix(1);
  std::map<std::string, SbcsTable, std::less<>> tables;
  for (size_t i = 0; i < count; ++i) {
    if (rest.empty()) Corrupt();
    const size_t name_len = static_cast<uint8_t>(rest[0]);
    // Covers the length byte, the name and the entries before they are read: a six-letter name
    // needs 1 + 6 + 512 = 519 bytes.
    if (rest.size() < 1 + name_len + kEntriesBytes) Corrupt();
    SbcsTable& table = tables[std::string(rest.substr(1, name_len))];
    const auto* raw = reinterpret_cast<const unsigned char*>(rest.data()) + 1 + name_len;
    for (int byte = 0; byte < 256; ++byte) {
      // Low byte first, whatever the host's byte order: AC 20 becomes 0x20AC.
      table.entries[byte] = static_cast<uint16_t>(raw[2 * byte] | (raw[2 * byte + 1] << 8));
    }
    Fill(table);
    rest.remove_prefix(1 + name_len + kEntriesBytes);
  }
  // Leftover bytes mean that the page count and the file size disagree.
  if (!rest.empty()) Corrupt();
  return tables;
}

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

// Appends the decoding of `data` to `out`; at an undefined byte writes U+FFFD
// when `replace`, else stops. Returns false when it stopped.
//
// A first pass counts the output bytes (and finds where a strict decode
// stops), so the builder grows exactly once and the writing pass needs no
// bounds checks.
bool Run(const SbcsTable& table, std::string_view data, std::string* out, bool replace) {
  size_t need = 0;
  size_t stop = data.size();
  for (size_t pos = 0; pos < data.size(); ++pos) {
    const uint8_t len = table.utf8_len[static_cast<uint8_t>(data[pos])];
    if (len == 0 && !replace) {
      stop = pos;
      break;
    }
    need += len == 0 ? kReplacementUtf8.size() : len;
  }
  if (out != nullptr) {
    const size_t start = out->size();
    // Three spare bytes let every character be copied as a whole 3-byte slot.
    out->resize(start + need + 3);
    char* dst = out->data() + start;
    for (unsigned char byte : data.substr(0, stop)) {
      const uint8_t len = table.utf8_len[byte];
      if (len == 0) {
        std::memcpy(dst, kReplacementUtf8.data(), kReplacementUtf8.size());
        dst += kReplacementUtf8.size();
        continue;
      }
      // Copies the full slot but advances by the true length, so the next character overwrites the
      // surplus; the last surplus lands in the spare bytes that the resize below cuts off.
      std::memcpy(dst, table.utf8[byte].data(), 3);
      dst += len;
    }
    out->resize(start + need);
  }
  return stop == data.size();
}

}  // namespace

const std::map<std::string, SbcsTable, std::less<>>& SingleByteTables() {
  // Never freed, so table pointers held by codecs stay valid until the process ends. If Load
  // throws, the static stays uninitialised and the next call tries again.
  static const auto* const tables = new std::map<std::string, SbcsTable, std::less<>>(Load());
  return *tables;
}

const SbcsTable* SingleByteTable(std::string_view name) {
  const auto& tables = SingleByteTables();
  const auto it = tables.find(name);
  return it == tables.end() ? nullptr : &it->second;
}

CodecError SbcsCodec::DecodeAll(std::string_view data, std::string* out) const {
  return DecodeInc(data, true, out).error;
}

IncResult SbcsCodec::DecodeInc(std::string_view data, bool /*final*/, std::string* out) const {
  // The count is 0 even though the characters before the undefined byte have been appended to
  // `out`.
  if (!Run(*table_, data, out, /*replace=*/false)) return {0, CodecError::kUndecodable};
  return {data.size(), CodecError::kNone};
}

bool SbcsCodec::ValidFor(const std::array<bool, 256>& present) const {
  for (uint8_t byte : table_->undefined) {
    if (present[byte]) return false;
  }
  return true;
}

void SbcsCodec::DecodeReplace(std::string_view data, std::string* out) const {
  Run(*table_, data, out, /*replace=*/true);
}

}  // namespace ks::chardet
