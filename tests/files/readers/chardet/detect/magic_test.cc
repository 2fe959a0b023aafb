/*
 * Checks that DetectMagic names a file type from its leading bytes and returns an empty string for
 * text. Small samples are written by hand; for zip archives, Member builds local headers from Le16
 * and Le32 so that the walk over the members can be tested, damaged headers included.
 */
#include "files/readers/chardet/detect/magic.h"

#include <gtest/gtest.h>

#include <string>

namespace ks::chardet {
namespace {

using namespace std::string_literals;

std::string Le16(uint16_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
std::string Le32(uint32_t v) {
  return Le16(static_cast<uint16_t>(v)) + Le16(static_cast<uint16_t>(v >> 16));
}

// A zip local-file header for a stored member.
std::string Member(const std::string& name, const std::string& content, uint16_t method = 0) {
  // The fixed part is 30 bytes, with the compressed size at offset 18. The checksum stays zero,
  // and both sizes are the content's length.
  return "PK\x03\x04"s + Le16(20) + Le16(0) + Le16(method) + Le32(0) + Le32(0) +
         Le32(static_cast<uint32_t>(content.size())) + Le32(static_cast<uint32_t>(content.size())) +
         Le16(static_cast<uint16_t>(name.size())) + Le16(0) + name + content;
}

TEST(DetectMagic, Table) {
  struct Case {
    std::string sample;
    std::string want;
  };
  std::string tar(300, '\0');
  // The tar mark sits at offset 257, far from the start, so the sample must reach past it.
  tar.replace(257, 6, "ustar\0"s);
  // Some rows differ only in a number. The ftyp samples are 16 bytes long, so a box size of 0x10
  // fits and 0xFF does not. After CA FE BA BE, 0x34 gives a Java class and 2 a Mach-O file.
  const Case cases[] = {
      {"\x89PNG\r\n\x1A\n....", "image/png"},
      {"%PDF-1.7\n", "application/pdf"},
      // Text that starts like a bitmap or an executable stays text; real
      // headers carry zero fields.
      {"BMW,Audi,Opel\n1,2,3\n", ""},
      {"MZ,Name\nHamburg,Meier\n", ""},
      {"BM\x36\x00\x0C\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00"s, "image/bmp"},
      {"MZ\x90\x00\x03\x00"s, "application/vnd.microsoft.portable-executable"},
      {"\x00\x00\x00\x10"
       "ftypheic...."s,
       "image/heic"},
      {"\x00\x00\x00\x10"
       "ftypisom...."s,
       "video/mp4"},
      {"\x00\x00\x00\xFF"
       "ftypisom...."s,
       ""},  // size beyond the sample
      {"RIFF....WAVEfmt ", "audio/wav"},
      {"FORM....AIFF....", "audio/aiff"},
      {"\xCA\xFE\xBA\xBE\x00\x00\x00\x34"s, "application/java-vm"},
      {"\xCA\xFE\xBA\xBE\x00\x00\x00\x02"s, "application/x-mach-binary"},
      {"SQLite format 3\0...."s, "application/x-sqlite3"},
      {"\x00\x01\x00\x00\x00"s, "font/ttf"},
      {tar, "application/x-tar"},
      {"name,value\n", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DetectMagic(c.sample), c.want) << c.want;
}

TEST(ClassifyZip, Members) {
  EXPECT_EQ(DetectMagic(Member("word/document.xml", "<w/>")),
            "application/vnd.openxmlformats-officedocument.wordprocessingml.document");
  // The first member does not settle the type, so the walk must step over its 30 + 19 + 4 bytes to
  // reach xl/.
  EXPECT_EQ(DetectMagic(Member("[Content_Types].xml", "<x/>") + Member("xl/workbook.xml", "<w/>")),
            "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
  EXPECT_EQ(DetectMagic(Member("mimetype", "application/vnd.oasis.opendocument.text")),
            "application/vnd.oasis.opendocument.text");
  // A compressed mimetype member is not read.
  EXPECT_EQ(DetectMagic(Member("mimetype", "application/vnd.oasis.opendocument.text", 8)),
            "application/zip");
  EXPECT_EQ(DetectMagic(Member("pkg-1.0.dist-info/METADATA", "x")), "application/x-wheel+zip");
  EXPECT_EQ(DetectMagic(Member("notes.txt", "hello")), "application/zip");
  // Headers cut short or claiming huge sizes end the walk safely.
  EXPECT_EQ(DetectMagic("PK\x03\x04\x14\x00"s), "application/zip");
  std::string huge = Member("a.txt", "x");
  // Overwrites the compressed size. In 32 bits, 35 + 0xFFFFFFF0 would wrap round to 19, back
  // inside the sample; the walk must instead stop before it sees word/.
  huge.replace(18, 4, Le32(0xFFFFFFF0u));
  EXPECT_EQ(DetectMagic(huge + Member("word/x.xml", "")), "application/zip");
}

}  // namespace
}  // namespace ks::chardet
