/*
 * Checks the steps for putting a new program in place: unpacking one zip entry, reading from a
 * program's header which system and processor it is for, and passing on the old file's owner. Zips
 * and headers are built by hand so that single fields can be wrong on purpose. ErrorOf turns a
 * thrown error into text, or kNoError, which the tests compare.
 */
#include "release/extract.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "release/fixtures.h"
#include "support/error_text.h"
#include "support/temp_dir.h"

namespace ks::release {
namespace {

namespace fs = std::filesystem;
using ks::testing::ErrorOf;
using ks::testing::kNoError;
using ks::testing::TempDir;
using testing::RawItem;

class ExtractEntry : public ::testing::Test {
 protected:
  // The one entry of a zip written by hand.
  ZipEntry Only(const RawItem& item) {
    // Replaces the zip of the previous call, so an entry goes with the latest zip only. Unpack
    // dereferences zip_ and needs a call of Only before it.
    zip_ = Zip::FromBytes(testing::RawZip({item}));
    return zip_->Entries().at(0);
  }
  std::string Unpack(const ZipEntry& entry, std::string_view name = "program") {
    return ErrorOf([&] { Extract(*zip_, entry, dir_.path(), name); });
  }
  TempDir dir_;
  std::unique_ptr<Zip> zip_;
};

TEST_F(ExtractEntry, WritesTheContentForTheOwnerOnly) {
  const std::string content(100000, 'p');
  // The fields are the name, the bytes as stored, whether they are marked as deflated, the stated
  // size and the stated CRC.
  const ZipEntry entry = Only({"pkg/Kestrane", content, false,
                               static_cast<uint32_t>(content.size()), testing::Crc32(content)});
  std::ofstream(dir_ / "program") << "an older, longer file that must not survive";
  EXPECT_EQ(Unpack(entry), kNoError);
  EXPECT_EQ(testing::ReadFile(dir_ / "program"), content);
  struct stat st {};
  ASSERT_EQ(::stat((dir_ / "program").c_str(), &st), 0);
  // The file made above by ofstream had no execute permission, so 0700 shows that the old file's
  // mode is not carried over.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(ExtractEntry, StopsABombAtItsStatedSize) {
  constexpr uint32_t kStated = 1024;
  const std::string stated(kStated, '\0');
  // The data unpacks to 1 GiB of zeros, but the CRC is right for the first 1024, so a check of the
  // stated part alone would find nothing wrong.
  const ZipEntry entry = Only(
      {"bomb", testing::DeflatedZeros(uint64_t{1} << 30), true, kStated, testing::Crc32(stated)});
  // The stream yields the stated kilobyte, then refuses the rest.
  const std::unique_ptr<Reader> reader = zip_->OpenEntry(entry);
  // At 64 KiB the buffer is larger than the stated size, so Read itself has to stop at 1024 bytes.
  std::string buffer(1 << 16, '\0');
  size_t total = 0;
  const std::string error = ErrorOf([&] {
    for (size_t got; (got = reader->Read(buffer.data(), buffer.size())) > 0;) total += got;
  });
  EXPECT_EQ(total, kStated);
  EXPECT_EQ(error, "bomb is damaged: it holds more than its stated size of 1024 bytes");
  EXPECT_EQ(Unpack(entry), "bomb is damaged: it holds more than its stated size of 1024 bytes");
  EXPECT_FALSE(fs::exists(dir_ / "program"));
}

TEST_F(ExtractEntry, RefusesDamagedEntriesAndLeavesNoFile) {
  const std::string content = "the program";
  const auto size = static_cast<uint32_t>(content.size());
  const uint32_t crc = testing::Crc32(content);
  // The first two fail on their data: a CRC with one bit flipped, and plain text marked as
  // deflated. The other two have sound data and fail on the entry's name alone.
  const struct {
    RawItem item;
    std::string error;
  } cases[] = {
      {{"p", content, false, size, crc ^ 1}, "is damaged: "},
      {{"p", content, true, size, crc}, "is damaged: "},  // not deflate data
      {{"a\\p", content, false, size, crc},
       "the entry a\\p cannot be unpacked: its name is not a plain path"},
      {{"C:p", content, false, size, crc},
       "the entry C:p cannot be unpacked: its name is not a plain path"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item.name);
    const std::string error = Unpack(Only(c.item));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(dir_ / "program"));
  }
  const ZipEntry good = Only({"p", content, false, size, crc});
  // The entry is sound here, so each refusal is about the target name the caller passes. Apart
  // from the empty one, these names could lead out of the folder on some system.
  for (const char* name : {"", "..", "a/b", "a\\b", "D:x"}) {
    EXPECT_EQ(Unpack(good, name), std::string(name) + " is not a plain file name");
  }
}

TEST_F(ExtractEntry, RefusesAnEntryThatEndsBeforeItsStatedSize) {
  const std::string content = "short";
  // States 50 bytes but holds 5, with a CRC that is right for those 5, so the length is the only
  // thing wrong.
  const ZipEntry entry = Only({"p", content, false, 50, testing::Crc32(content)});
  const std::string error = Unpack(entry);
  EXPECT_EQ(error.find("p is damaged: "), 0u) << error;
  EXPECT_FALSE(fs::exists(dir_ / "program"));
}

// Small program headers: what each format puts where BinaryPlatform looks.
std::string Elf(uint16_t machine, bool big_endian) {
  // The literal is split because E is a hex digit and would otherwise be read as part of the \x7f
  // escape. The next bytes say 64-bit and then the byte order, 1 for little-endian and 2 for
  // big-endian.
  std::string h = std::string(
                      "\x7f"
                      "ELF",
                      4) +
                  '\x02' + (big_endian ? '\x02' : '\x01') + '\x01';
  h.resize(18, '\0');
  // The machine number sits at offset 18 in the order just declared: 183 is B7 00 in little-endian
  // and 00 B7 in big-endian.
  h += big_endian ? char(machine >> 8) : char(machine & 0xff);
  h += big_endian ? char(machine & 0xff) : char(machine >> 8);
  h.resize(64, '\0');
  return h;
}

std::string Pe(uint16_t machine) {
  std::string h(0x80, '\0');
  h[0] = 'M';
  h[1] = 'Z';
  // Offset 0x3c says where the PE signature begins. The machine number follows its four bytes at
  // 0x44, low byte first, so 0x8664 is stored as 64 86.
  h[0x3c] = 0x40;
  h.replace(0x40, 4, std::string("PE\0\0", 4));
  h[0x44] = static_cast<char>(machine & 0xff);
  h[0x45] = static_cast<char>(machine >> 8);
  return h;
}

void Be32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xff);
}

// A thin 64-bit Mach-O header in little-endian order.
std::string Macho(uint32_t cpu) {
  std::string h = "\xcf\xfa\xed\xfe";
  for (int shift = 0; shift < 32; shift += 8) h += static_cast<char>((cpu >> shift) & 0xff);
  h.resize(32, '\0');
  return h;
}

std::string Fat(const std::vector<uint32_t>& cpus) {
  std::string h;
  Be32(h, 0xcafebabe);
  Be32(h, static_cast<uint32_t>(cpus.size()));
  const uint32_t first = 4096;
  // Each architecture takes five big-endian words: processor, subtype, offset, size and alignment.
  // The offsets must agree with the 64-byte padding below, which puts the second program at 4096 +
  // 64 = 4160.
  for (size_t i = 0; i < cpus.size(); ++i) {
    Be32(h, cpus[i]);
    Be32(h, 0);
    Be32(h, first + static_cast<uint32_t>(i) * 64);
    Be32(h, 32);
    Be32(h, 12);
  }
  h.resize(first, '\0');
  for (uint32_t cpu : cpus) {
    std::string thin = Macho(cpu);
    thin.resize(64, '\0');
    h += thin;
  }
  return h;
}

TEST(BinaryPlatform, ReadsTheSystemAndProcessorFromTheHeader) {
  TempDir dir;
  // A Java class file starts with the same four bytes as a fat Mach-O. Read as a fat header, its
  // version 0x34 would mean 52 architectures, so the count has to tell them apart.
  std::string java;
  Be32(java, 0xcafebabe);
  Be32(java, 0x00000034);  // a class file's version where a fat header counts architectures
  java.resize(256, '\0');
  // An empty arch means a known system with an unrecognized processor; an empty os means that an
  // error is expected. In the second fat case 12 is not recognized, which leaves nothing after the
  // plus sign.
  const struct {
    std::string bytes;
    std::string os, arch;
  } cases[] = {
      {Elf(62, false), "linux", "amd64"},
      {Elf(183, false), "linux", "arm64"},
      {Elf(183, true), "linux", "arm64"},
      {Elf(40, false), "linux", ""},
      {Pe(0x8664), "windows", "amd64"},
      {Pe(0xAA64), "windows", "arm64"},
      {Pe(0x14c), "windows", ""},
      {Macho(0x0100000C), "darwin", "arm64"},
      {Macho(0x01000007), "darwin", "amd64"},
      {Fat({0x01000007, 0x0100000C}), "darwin", "amd64+arm64"},
      {Fat({0x01000007, 12}), "darwin", "amd64+"},
      {java, "", ""},
      {"#!/bin/sh\necho hello\n", "", ""},
      {"", "", ""},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const auto path = dir / ("program" + std::to_string(i));
    testing::WriteFile(path, cases[i].bytes);
    if (cases[i].os.empty()) {
      EXPECT_EQ(ErrorOf([&] { BinaryPlatform(path); }),
                "it is not a program for macOS, Linux or Windows");
      continue;
    }
    const BinaryKind kind = BinaryPlatform(path);
    EXPECT_EQ(kind.os, cases[i].os);
    EXPECT_EQ(kind.arch, cases[i].arch);
  }
  EXPECT_NE(ErrorOf([&] { BinaryPlatform(dir / "missing"); }), kNoError);
}

TEST(MatchOwner, GivesTheNewProgramTheOldOnesOwner) {
  TempDir dir;
  std::ofstream(dir / "old") << "old";
  std::ofstream(dir / "new") << "new";
  // Only root can give a file away, so that run uses two different ids, which would also reveal a
  // swap of user and group. Other users can only match a file of their own, and fail on /, which
  // normally belongs to root.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown((dir / "old").c_str(), 12345, 12346), 0);
    EXPECT_EQ(ErrorOf([&] { MatchOwner(dir / "new", dir / "old"); }), kNoError);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "new").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 12345u);
    EXPECT_EQ(st.st_gid, 12346u);
  } else {
    EXPECT_EQ(ErrorOf([&] { MatchOwner(dir / "new", dir / "old"); }), kNoError);
    EXPECT_NE(ErrorOf([&] { MatchOwner(dir / "new", "/"); }).find("the owner of /: "),
              std::string::npos);
  }
  EXPECT_NE(ErrorOf([&] { MatchOwner(dir / "new", dir / "missing"); }), kNoError);
}

}  // namespace
}  // namespace ks::release
