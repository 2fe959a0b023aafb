#include "files/readers/xls/strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/readers/xls/xls_builder.h"
#include "support/error_text.h"

namespace ks::files::readers::xls {
namespace {

using ::ks::testing::ErrorOf;
using testing::Le16;
using testing::Le32;

TEST(UnpackUnicode, CountsFlagsAndPositions) {
  EXPECT_EQ(UnpackUnicode(Le16(0), 0, 2), "");  // no flags byte needed
  auto [empty, after] = UnpackUnicodeUpdatePos(Le16(0), 0, 2);
  EXPECT_EQ(empty, "");
  EXPECT_EQ(after, 2);

  const std::string abc = Le16(3) + "\x01" + std::string("A\0B\0C\0", 6);
  EXPECT_EQ(UnpackUnicode(abc, 0, 2), "ABC");
  EXPECT_EQ(UnpackUnicodeUpdatePos(abc, 0, 2).second, 9);

  // 16-bit, phonetic and rich text: runs (2 x 4) and phonetic (10) skipped.
  const std::string rich =
      Le16(2) + "\x0D" + Le16(2) + Le32(10) + std::string("x\0y\0", 4) + std::string(8 + 10, '\0');
  auto [text, end] = UnpackUnicodeUpdatePos(rich, 0, 2);
  EXPECT_EQ(text, "xy");
  EXPECT_EQ(end, 2 + 1 + 2 + 4 + 4 + 8 + 10);
  EXPECT_EQ(UnpackUnicode(rich, 0, 2), "xy");

  const std::string latin = Le16(2) + std::string("\x00\xE9\xFF", 3);
  EXPECT_EQ(UnpackUnicode(latin, 0, 2), "\u00E9\u00FF");
}

TEST(UnpackString, ClampsDeclaredLength) {
  const std::string data = std::string(1, 10) + "abcd";
  EXPECT_EQ(UnpackString(data, 0, "latin_1", 1), "abcd");
  auto [text, end] = UnpackStringUpdatePos(data, 0, "latin_1", 1);
  EXPECT_EQ(text, "abcd");
  EXPECT_EQ(end, 11);
  EXPECT_EQ(ErrorOf<ReaderError>([] { UnpackString("", 0, "latin_1", 1); }),
            "unpack requires a buffer of 1 bytes");
  EXPECT_EQ(ErrorOf<ReaderError>([] { UnpackString("a", 0, "latin_1", 2); }),
            "unpack requires a buffer of 2 bytes");
  EXPECT_EQ(ErrorOf<ReaderError>([] {
              UnpackString(
                  "\x01"
                  "a",
                  0, "", 1);
            }),
            "decode() argument 'encoding' must be str, not None");
}

std::string SstBody(const std::vector<std::string>& pieces) {
  std::string body = Le32(0) + Le32(0);
  for (const auto& p : pieces) body += p;
  return body;
}

std::string Compressed(std::string_view s) {
  return Le16(static_cast<uint32_t>(s.size())) + std::string(1, '\0') + std::string(s);
}

TEST(UnpackSSTTable, Table) {
  const std::string first = SstBody({Compressed("ab"), Compressed("cd")});
  EXPECT_TRUE(UnpackSSTTable({first}, 0).empty());
  EXPECT_EQ(UnpackSSTTable({first}, 2), (std::vector<std::string>{"ab", "cd"}));

  // Count 3, the record ends exactly after the second string.
  EXPECT_EQ(ErrorOf<ReaderError>([&] { UnpackSSTTable({first}, 3); }), "");
  // One stray byte after the second string: the next count needs 2 bytes.
  EXPECT_EQ(ErrorOf<ReaderError>([&] { UnpackSSTTable({first + "x"}, 3); }),
            "unpack requires a buffer of 2 bytes");
  // Characters that need a further record that is not there.
  const std::string cut = SstBody({Le16(5) + std::string(1, '\0') + "ab"});
  EXPECT_EQ(ErrorOf<ReaderError>([&] { UnpackSSTTable({cut}, 1); }), "list index out of range");

  // 8-bit characters continue in a CONTINUE body after its flags byte; a
  // flags byte with bit 0 set switches to UTF-16LE.
  EXPECT_EQ(UnpackSSTTable({cut, std::string("\x00"
                                             "cde",
                                             4)},
                           1),
            std::vector<std::string>{"abcde"});
  EXPECT_EQ(UnpackSSTTable({cut, std::string("\x01"
                                             "c\0d\0e\0",
                                             7)},
                           1),
            std::vector<std::string>{"abcde"});
  // A string ending exactly at a record's end: the next starts at byte 0.
  EXPECT_EQ(UnpackSSTTable({SstBody({Compressed("ab")}), Compressed("xy")}, 2),
            (std::vector<std::string>{"ab", "xy"}));
  // A body with no bytes where a flags byte is needed.
  EXPECT_EQ(ErrorOf<ReaderError>([&] { UnpackSSTTable({cut, ""}, 1); }), "index out of range");
  // A huge declared count with little data fails without a huge allocation.
  EXPECT_EQ(ErrorOf<ReaderError>([&] { UnpackSSTTable({first}, 2000000000); }), "");
  // Rich-text runs move on to the next record between two runs.
  const std::string rich = SstBody({Le16(1) + "\x08" + Le16(2) + "a" + Le32(0)});
  EXPECT_EQ(UnpackSSTTable({rich, Le32(0)}, 1), std::vector<std::string>{"a"});
}

}  // namespace
}  // namespace ks::files::readers::xls
