// BinaryPlatform: the system and processor a program file is built for, from its header.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "base/errors.h"
#include "release/extract.h"

namespace ks::release {
namespace {

constexpr uint32_t kCpuX86_64 = 0x01000007;
constexpr uint32_t kCpuArm64 = 0x0100000C;
constexpr uint16_t kElfX86_64 = 62;
constexpr uint16_t kElfAarch64 = 183;
constexpr uint16_t kPeAmd64 = 0x8664;
constexpr uint16_t kPeArm64 = 0xAA64;
// The count in a universal header comes from the file and could be any 32-bit number; this bounds
// the loop over it.
constexpr uint32_t kMaxFatArchitectures = 64;

// Reads fixed places of an open file; a place past the end reads as nothing.
class Header {
 public:
  // A failed open throws here, so the destructor never runs without a valid descriptor.
  explicit Header(const std::filesystem::path& path) : name_(path.string()) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) Errorf<IoError>("open %s: %s", name_, std::strerror(errno));
  }
  ~Header() { ::close(fd_); }
  // A copy would close the same descriptor a second time.
  Header(const Header&) = delete;
  Header& operator=(const Header&) = delete;

  std::optional<uint32_t> U32(uint64_t offset, bool big_endian) {
    return Number(offset, 4, big_endian);
  }
  std::optional<uint16_t> U16(uint64_t offset, bool big_endian) {
    auto n = Number(offset, 2, big_endian);
    // The cast loses nothing, since only two bytes were read.
    return n ? std::optional<uint16_t>(static_cast<uint16_t>(*n)) : std::nullopt;
  }

 private:
  // Reads `size` bytes, at most 4, as an unsigned number. pread takes its own offset and moves no
  // file position, so the format tests can probe in any order. A short read gives nullopt; a read
  // error throws.
  std::optional<uint32_t> Number(uint64_t offset, size_t size, bool big_endian) {
    unsigned char bytes[4] = {};
    ssize_t got = -1;
    do {
      got = ::pread(fd_, bytes, size, static_cast<off_t>(offset));
    } while (got < 0 && errno == EINTR);
    if (got < 0) Errorf<IoError>("read %s: %s", name_, std::strerror(errno));
    if (static_cast<size_t>(got) != size) return std::nullopt;
    uint32_t value = 0;
    for (size_t i = 0; i < size; ++i) {
      // The most significant byte goes in first. The bytes 3E 00 in little-endian order are taken
      // from index 1 down to 0, which gives 0x003E, or 62.
      const size_t at = big_endian ? i : size - 1 - i;
      value = value << 8 | bytes[at];
    }
    return value;
  }

  const std::string name_;
  int fd_ = -1;
};

std::string MachArch(uint32_t cpu) {
  if (cpu == kCpuX86_64) return "amd64";
  if (cpu == kCpuArm64) return "arm64";
  return "";
}

// The CPU type of a thin Mach-O header at `offset`, in either byte order.
std::optional<uint32_t> ThinMachCpu(Header& file, uint64_t offset) {
  // The magic is read as big-endian whatever the file's order, so a little-endian file shows up as
  // the byte-swapped constant: CF FA ED FE matches `little`, and the CPU type after it is then
  // read as little-endian.
  const auto magic = file.U32(offset, true);
  if (!magic) return std::nullopt;
  const bool big = *magic == 0xFEEDFACE || *magic == 0xFEEDFACF;
  const bool little = *magic == 0xCEFAEDFE || *magic == 0xCFFAEDFE;
  if (!big && !little) return std::nullopt;
  return file.U32(offset + 4, big);
}

// Reads a universal file: an 8-byte header, then one record per architecture, all big-endian. One
// record that does not lead to a Mach-O header rejects the whole file.
std::optional<BinaryKind> FatMach(Header& file) {
  const auto magic = file.U32(0, true);
  // An empty optional differs from every value, so a file too short for a magic also leaves here.
  if (magic != 0xCAFEBABE && magic != 0xCAFEBABF) return std::nullopt;
  const bool wide = magic == 0xCAFEBABF;
  const auto count = file.U32(4, true);
  if (!count || *count == 0 || *count > kMaxFatArchitectures) return std::nullopt;
  BinaryKind kind{"darwin", ""};
  // Wide records hold 64-bit offsets and sizes and so take 32 bytes instead of 20. The second
  // narrow record starts at 8 + 20 = 28, with its offset field at 36.
  const uint64_t stride = wide ? 32 : 20;
  for (uint32_t i = 0; i < *count; ++i) {
    const uint64_t at = 8 + i * stride;
    const auto cpu = file.U32(at, true);
    std::optional<uint64_t> offset;
    if (wide) {
      const auto high = file.U32(at + 8, true);
      const auto low = file.U32(at + 12, true);
      if (high && low) offset = uint64_t{*high} << 32 | *low;
    } else if (const auto narrow = file.U32(at + 8, true)) {
      offset = *narrow;
    }
    // Each architecture must hold a Mach-O program, which a Java class file (same magic) does not.
    if (!cpu || !offset || !ThinMachCpu(file, *offset)) return std::nullopt;
    if (i > 0) kind.arch += "+";
    kind.arch += MachArch(*cpu);
  }
  return kind;
}

std::optional<BinaryKind> Elf(Header& file) {
  if (file.U32(0, true) != 0x7F454C46) return std::nullopt;
  const auto data = file.U32(4, true);  // class, byte order, version, ABI
  if (!data) return std::nullopt;
  // The four bytes were read as one big-endian number, so the byte order is the second from the
  // top: 02 01 01 00 shifted by 16 is 0x0201, and the mask leaves 1, little-endian.
  const unsigned order = (*data >> 16) & 0xFF;
  if (order != 1 && order != 2) return std::nullopt;
  // The machine field lies at offset 18 in both 32-bit and 64-bit ELF files, so the class byte
  // need not be looked at.
  const auto machine = file.U16(18, order == 2);
  if (!machine) return std::nullopt;
  return BinaryKind{"linux", *machine == kElfX86_64    ? "amd64"
                             : *machine == kElfAarch64 ? "arm64"
                                                       : ""};
}

// Follows the pointer at 0x3C of the DOS header to the PE signature; the machine field comes right
// after those four bytes. A DOS program without that signature gives nullopt.
std::optional<BinaryKind> Pe(Header& file) {
  if (file.U16(0, true) != 0x4D5A) return std::nullopt;
  const auto header = file.U32(0x3C, false);
  if (!header || file.U32(*header, true) != 0x50450000) return std::nullopt;
  // Widened before the addition, so a pointer close to 4 GiB cannot wrap around to the start of
  // the file.
  const auto machine = file.U16(uint64_t{*header} + 4, false);
  if (!machine) return std::nullopt;
  return BinaryKind{"windows", *machine == kPeAmd64   ? "amd64"
                               : *machine == kPeArm64 ? "arm64"
                                                      : ""};
}

}  // namespace

// The first format that recognises the file decides; nullopt from a reader means "not this format"
// and passes the file on to the next.
BinaryKind BinaryPlatform(const std::filesystem::path& path) {
  Header file(path);
  if (const auto cpu = ThinMachCpu(file, 0)) return BinaryKind{"darwin", MachArch(*cpu)};
  if (auto kind = FatMach(file)) return *kind;
  if (auto kind = Elf(file)) return *kind;
  if (auto kind = Pe(file)) return *kind;
  throw InvalidArgument("it is not a program for macOS, Linux or Windows");
}

}  // namespace ks::release
