/*
 * Names the media type of a sample from its leading bytes, and tells zip-based formats apart by
 * their members. DetectMagic first tries the containers whose type lies some bytes after the
 * signature, then a table of plain prefixes, then tar, whose mark is at byte 257; the first match
 * is the answer. Zip samples go to ClassifyZip, which walks the local headers within the first
 * 4,096 bytes.
 */
#include "files/readers/chardet/detect/magic.h"

#include <array>
#include <cstdint>

#include "files/readers/chardet/detect/early.h"

namespace ks::chardet {
namespace {

constexpr size_t kZipHead = 4096;

struct Signature {
  std::string_view bytes;
  std::string_view type;
};

// Takes the length from sizeof, so NULs inside a signature count and just the closing one is
// dropped.
#define KS_SIG(lit, type) \
  { std::string_view(lit, sizeof(lit) - 1), type }

// The array size must equal the number of rows: a spare slot would hold an empty signature, which
// StartsWith finds in every sample. Some literals are split because the hex escape would otherwise
// swallow a following hex digit, such as the E of ELF.
constexpr std::array<Signature, 40> kMagicTable = {{
    KS_SIG("\x89PNG\r\n\x1A\n", "image/png"),
    KS_SIG("GIF87a", "image/gif"),
    KS_SIG("GIF89a", "image/gif"),
    KS_SIG("MM\x00*", "image/tiff"),
    KS_SIG("II*\x00", "image/tiff"),
    KS_SIG("8BPS", "image/vnd.adobe.photoshop"),
    KS_SIG("qoif", "image/qoi"),
    KS_SIG("BM", "image/bmp"),
    KS_SIG("\xFF\xD8\xFF", "image/jpeg"),
    KS_SIG("\x00\x00\x00\x0CJXL \r\n\x87\n", "image/jxl"),
    KS_SIG("\xFF\x0A", "image/jxl"),
    KS_SIG("\x00\x00\x01\x00", "image/vnd.microsoft.icon"),
    KS_SIG("ID3", "audio/mpeg"),
    KS_SIG("MThd", "audio/midi"),
    KS_SIG("OggS", "audio/ogg"),
    KS_SIG("fLaC", "audio/flac"),
    KS_SIG("\x1A\x45\xDF\xA3", "video/webm"),
    KS_SIG("\x1F\x8B", "application/gzip"),
    KS_SIG("BZh", "application/x-bzip2"),
    KS_SIG("\xFD"
           "7zXZ\x00",
           "application/x-xz"),
    KS_SIG("7z\xBC\xAF\x27\x1C", "application/x-7z-compressed"),
    KS_SIG("Rar!\x1A\x07\x01\x00", "application/vnd.rar"),
    KS_SIG("Rar!\x1A\x07\x00", "application/vnd.rar"),
    KS_SIG("\x28\xB5\x2F\xFD", "application/zstd"),
    KS_SIG("%PDF-", "application/pdf"),
    KS_SIG("SQLite format 3\x00", "application/x-sqlite3"),
    KS_SIG("ARROW1", "application/vnd.apache.arrow.file"),
    KS_SIG("PAR1", "application/vnd.apache.parquet"),
    KS_SIG("\x00"
           "asm",
           "application/wasm"),
    KS_SIG("dex\n", "application/vnd.android.dex"),
    KS_SIG("\x7F"
           "ELF",
           "application/x-elf"),
    KS_SIG("\xFE\xED\xFA\xCE", "application/x-mach-binary"),
    KS_SIG("\xFE\xED\xFA\xCF", "application/x-mach-binary"),
    KS_SIG("\xCE\xFA\xED\xFE", "application/x-mach-binary"),
    KS_SIG("\xCF\xFA\xED\xFE", "application/x-mach-binary"),
    KS_SIG("MZ", "application/vnd.microsoft.portable-executable"),
    KS_SIG("wOFF", "font/woff"),
    KS_SIG("wOF2", "font/woff2"),
    KS_SIG("OTTO", "font/otf"),
    KS_SIG("\x00\x01\x00\x00", "font/ttf"),
}};

// Here `bytes` is the start of a member's name: xl/workbook.xml matches the first row.
constexpr std::array<Signature, 6> kZipMembers = {{
    {"xl/", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {"word/", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {"ppt/", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
    {"META-INF/MANIFEST.MF", "application/java-archive"},
    {"AndroidManifest.xml", "application/vnd.android.package-archive"},
    {"META-INF/container.xml", "application/epub+zip"},
}};

constexpr std::array<std::string_view, 4> kOdfTypes = {
    "application/vnd.oasis.opendocument.text",
    "application/vnd.oasis.opendocument.spreadsheet",
    "application/vnd.oasis.opendocument.presentation",
    "application/vnd.oasis.opendocument.graphics",
};

// The caller checks that four bytes are there. The uint8_t casts keep bytes of 0x80 and above from
// being sign-extended.
uint32_t Be32(std::string_view s, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(s[at])) << 24 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 2])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3]));
}

uint32_t Le16(std::string_view s, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(s[at])) |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 1])) << 8;
}

uint32_t Le32(std::string_view s, size_t at) { return Le16(s, at) | Le16(s, at + 2) << 16; }

// substr clamps its length, so a sample shorter than the prefix compares unequal.
bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// "BM" and "MZ" are also how plain text starts (a list of car makes, a column
// of names). They count as a bitmap or an executable only with the zero
// fields every real header has: the reserved bytes 6-9 of a bitmap, and
// some NUL among the first 64 bytes of a DOS/PE header.
bool PlausibleTwoLetterSignature(std::string_view s, std::string_view type) {
  // The size test comes first because substr(6) throws on a sample shorter than six bytes.
  if (type == "image/bmp")
    return s.size() >= 14 && s.substr(6, 4) == std::string_view("\0\0\0\0", 4);
  if (type == "application/vnd.microsoft.portable-executable") {
    return s.substr(0, 64).find('\0') != std::string_view::npos;
  }
  return true;
}

}  // namespace

// Each header tells where to look for the next one. A stored 39-byte mimetype without an extra
// field has its content at 30 + 8 = 38, and the search goes on from 77. The first member that
// settles the type ends the walk.
std::string ClassifyZip(std::string_view sample) {
  const std::string_view head = sample.substr(0, kZipHead);
  const std::string_view signature("PK\x03\x04", 4);
  size_t pos = 0;
  while (true) {
    const int64_t found = IndexFrom(head, signature, pos);
    if (found < 0) break;
    const size_t off = static_cast<size_t>(found);
    // The fixed part of a local header is 30 bytes; with it inside the head, the field reads below
    // stay in range.
    if (off + 30 > head.size()) break;
    const size_t name_len = Le16(head, off + 26);
    const size_t extra_len = Le16(head, off + 28);
    if (off + 30 + name_len > head.size()) break;
    const std::string_view name = head.substr(off + 30, name_len);
    for (const Signature& row : kZipMembers) {
      if (StartsWith(name, row.bytes)) return std::string(row.type);
    }
    if (name.find(".dist-info/") != std::string_view::npos) return "application/x-wheel+zip";
    const size_t content = off + 30 + name_len + extra_len;
    // Method 0 means stored, so the content can be compared without inflating it.
    if (name == "mimetype" && Le16(head, off + 8) == 0) {
      const size_t size = Le32(head, off + 22);
      // The first test keeps the subtraction from wrapping.
      if (content <= head.size() && size <= head.size() - content) {
        const std::string_view type = head.substr(content, size);
        for (std::string_view odf : kOdfTypes) {
          if (type == odf) return std::string(odf);
        }
      }
    }
    size_t next = content;
    // With flag bit 3 set, the sizes follow the data instead of standing in the header, so the
    // search scans the content itself for the next signature.
    if ((Le16(head, off + 6) & 0x08) == 0) next += Le32(head, off + 18);
    // A member that claims to run past the head ends the walk; so does a
    // header that would not move the walk forward.
    if (next <= off) break;
    pos = next;
  }
  return "application/zip";
}

std::string DetectMagic(std::string_view s) {
  if (s.empty()) return "";
  const size_t n = s.size();
  if (n >= 12 && s.substr(4, 4) == "ftyp") {
    const uint32_t size = Be32(s, 0);
    // The box length must cover its own 8-byte header and fit the sample. Text that starts with
    // abcdftyp gives a length of 1,633,837,924 and is refused.
    if (size >= 8 && size <= n) {
      const std::string_view brand = s.substr(8, 4);
      if (brand == "heic" || brand == "heix") return "image/heic";
      if (brand == "mif1" || brand == "msf1") return "image/heif";
      if (brand == "avif" || brand == "avis") return "image/avif";
      if (brand == "qt  ") return "video/quicktime";
      if (brand == "F4A " || brand == "M4A " || brand == "M4B ") return "audio/mp4";
      return "video/mp4";
    }
  }
  if (n >= 12 && StartsWith(s, "RIFF")) {
    const std::string_view kind = s.substr(8, 4);
    if (kind == "AVI ") return "video/x-msvideo";
    if (kind == "WAVE") return "audio/wav";
    if (kind == "WEBP") return "image/webp";
  }
  if (n >= 12 && StartsWith(s, "FORM")) {
    const std::string_view kind = s.substr(8, 4);
    if (kind == "AIFC" || kind == "AIFF") return "audio/aiff";
  }
  if (n >= 4 && StartsWith(s, std::string_view("PK\x03\x04", 4))) return ClassifyZip(s);
  if (n >= 8 && StartsWith(s, "\xCA\xFE\xBA\xBE")) {
    // Java class files and Mach-O universal binaries share this signature. Next comes the class
    // version, 52 for Java 8, or the number of architectures, a small number such as 2.
    return Be32(s, 4) > 20 ? "application/java-vm" : "application/x-mach-binary";
  }
  for (const Signature& row : kMagicTable) {
    if (StartsWith(s, row.bytes) && PlausibleTwoLetterSignature(s, row.type)) {
      return std::string(row.type);
    }
  }
  // The six-byte mark at 257 ends at 263. POSIX tar closes it with a NUL, GNU tar with a space.
  if (n >= 263 &&
      (s.substr(257, 6) == std::string_view("ustar\x00", 6) || s.substr(257, 6) == "ustar ")) {
    return "application/x-tar";
  }
  return "";
}

}  // namespace ks::chardet
