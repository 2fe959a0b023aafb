#include "files/readers/chardet/detect/early.h"

#include <gtest/gtest.h>

#include <string>

namespace ks::chardet {
namespace {

using namespace std::string_literals;

// UTF-16/32 units of an ASCII text.
std::string Wide(std::string_view ascii, int width, bool big) {
  std::string out;
  for (char c : ascii) {
    std::string unit(static_cast<size_t>(width), '\0');
    unit[big ? unit.size() - 1 : 0] = c;
    out += unit;
  }
  return out;
}

TEST(DetectBom, Table) {
  struct Case {
    std::string sample;
    std::string want;
  };
  const Case cases[] = {
      {"\xFF\xFE\x00\x00"s + "abcdefgh", "utf-32"},
      {"\xFF\xFE\x00\x00"s + "abcdef", "utf-16"},  // length 10: not 4 plus a multiple of 4
      {"\x00\x00\xFE\xFF"s + Wide("hi", 4, true), "utf-32"},
      {"\xEF\xBB\xBF"
       "caf\xC3\xA9",
       "utf-8-sig"},
      {"\xFE\xFF" + Wide("hi", 2, true), "utf-16"},
      {"\xFF\xFE" + Wide("hi", 2, false), "utf-16"},
      {"+/v8-hello", "utf-7"},
      {"+/v8\xFF", ""},  // not valid UTF-7
      {"hello", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DetectBom(c.sample), c.want) << c.sample;
}

TEST(DetectUtf1632, Table) {
  struct Case {
    std::string sample;
    std::string want;
  };
  const std::string text = "Hello, world. This is plain text.";
  const Case cases[] = {
      {Wide("abcdef", 2, false), "utf-16-le"},  // 12 bytes, every other one NUL
      {Wide(text, 2, false), "utf-16-le"},
      {Wide(text, 2, true), "utf-16-be"},
      {Wide(text, 4, false), "utf-32-le"},
      {Wide(text, 4, true), "utf-32-be"},
      {Wide("abcd", 2, false), ""},  // fewer than 10 bytes
      // ASCII fields separated by one NUL every 20 bytes: not UTF-16.
      {"abcdefghijklmnopqrs\0abcdefghijklmnopqrs\0abcdefghijklmnopqrs\0"s, ""},
      {text, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DetectUtf1632(c.sample), c.want) << c.want;
}

// The window ends inside a character: the cut must not count against the
// text, or a UTF-16 file without a mark ends as "not text" when a pair of
// surrogates straddles the window's end.
TEST(DetectUtf1632, SurrogatePairCutByTheWindow) {
  const std::string emoji_le = "\x3D\xD8\x00\xDE";  // U+1F600
  std::string le = Wide(std::string(2047, 'a'), 2, false) + emoji_le;
  le += Wide(" and more text after the cut", 2, false);
  EXPECT_EQ(DetectUtf1632(le), "utf-16-le");
  std::string be = Wide(std::string(2047, 'a'), 2, true) + "\xD8\x3D\xDE\x00";
  be += Wide(" and more text after the cut", 2, true);
  EXPECT_EQ(DetectUtf1632(be), "utf-16-be");
  // A lone high surrogate at the real end of a short sample is no cut.
  EXPECT_EQ(DetectUtf1632(Wide("some text here", 2, false) + "\x3D\xD8"), "");
}

TEST(DetectEscapeEncoding, Table) {
  struct Case {
    std::string sample;
    std::string want;
  };
  const Case cases[] = {
      {"Hi Mom -+Jjo--!", "utf-7"},  // one unit, U+263A
      {"2++3 and a+b", ""},
      {"QUJDREVGR0hJSktM+AGEAYgBj-", ""},  // a plus inside base64 data
      {"A +ZeVnLIqe- text", "utf-7"},      // three units
      {"a ~{abcd~} b", "hz"},
      {"a ~{~} b", ""},
      {"a ~{ab cd~} b", ""},
      {"\x1B$B$3$s\x1B(B", "iso2022_jp_2"},
      {"\x1B$B$3$s\x1B(B\x0E\x0F", "iso2022_jp_ext"},
      {"\x1B(I1\x1B(B", "iso2022_jp_ext"},
      {"\x1B$(Q!!\x1B(B", "iso2022_jp_2004"},
      {"\x1B$)C\x0E!!\x0F", "iso2022_kr"},
      {"\x1B[0m colour", ""},
      {"plain text", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DetectEscapeEncoding(c.sample), c.want) << c.sample;
}

TEST(IsValidUtf7B64, Table) {
  EXPECT_TRUE(IsValidUtf7B64("Jjo"));
  EXPECT_FALSE(IsValidUtf7B64("Jjp"));    // leftover bits not zero
  EXPECT_FALSE(IsValidUtf7B64("2D3"));    // a lone high surrogate
  EXPECT_TRUE(IsValidUtf7B64("2D3cAA"));  // D83D DC00, a pair
  EXPECT_FALSE(IsValidUtf7B64("3AA"));    // a lone low surrogate
}

TEST(DetectUtf8, Table) {
  struct Case {
    std::string sample;
    bool want;
  };
  const Case cases[] = {
      {"caf\xC3\xA9", true},       {"\xC0\x80", false},
      {"\xED\xA0\x80", false},                                      // a surrogate
      {"\xF5\x80\x80\x80", false}, {"caf\xC3\xA9 \xE2\x82", true},  // cut at the very end
      {"price \xE2\x82", false},  // nothing complete before the cut
      {"plain ascii", false},      {"\xF0\x9F\x98\x80", true},
      {"\xE0\x80\x80", false},
  };
  for (const Case& c : cases) EXPECT_EQ(DetectUtf8(c.sample), c.want) << c.sample;
}

TEST(DetectAscii, NulsAndControls) {
  EXPECT_TRUE(DetectAscii("hello, world\r\n\t"));
  std::string nuls(100, 'a');
  for (size_t i = 0; i < 5; ++i) nuls[i * 20] = '\0';
  EXPECT_TRUE(DetectAscii(nuls));  // 5% NUL
  nuls[99] = '\0';
  EXPECT_FALSE(DetectAscii(nuls));  // 6%
  EXPECT_FALSE(
      DetectAscii("page\x0C"
                  "break"));
  EXPECT_FALSE(DetectAscii("del\x7F"));
  EXPECT_FALSE(DetectAscii("caf\xE9"));
}

TEST(IsBinary, Table) {
  std::string with_nuls(1000, 'a');
  for (size_t i = 0; i < 20; ++i) with_nuls[i * 50] = '\0';
  EXPECT_TRUE(IsBinary(with_nuls));

  // EBCDIC text: 15% spaces (0x40), newlines 0x15, the rest high bytes.
  std::string ebcdic;
  for (int i = 0; i < 1000; ++i) {
    if (i % 20 == 19) {
      ebcdic += '\x15';
    } else if (i % 7 == 0) {
      ebcdic += '\x40';
    } else {
      ebcdic += static_cast<char>(0x81 + i % 9);
    }
  }
  EXPECT_FALSE(IsBinary(ebcdic));

  EXPECT_FALSE(IsBinary("plain text\n"));
  EXPECT_FALSE(IsBinary(""));
  EXPECT_TRUE(IsBinary("\x01\x02\x03\x04 binary"));
}

TEST(TextMeasures, LooksLikeTextAndQuality) {
  EXPECT_FALSE(LooksLikeText(""));
  EXPECT_TRUE(LooksLikeText("Hello, world"));
  EXPECT_FALSE(LooksLikeText("\x01\x02\x03\x04\x05 a"));
  EXPECT_EQ(TextQuality(""), -1);
  EXPECT_EQ(TextQuality("\x01\x02\x03 abc"), -1);  // controls above 10%
  // 22 characters: 20 ASCII letters, two spaces.
  EXPECT_NEAR(TextQuality("abcde fghij klmnopqrst"), 20.0 / 22 + 0.5 * 20 / 22 + 0.1, 1e-9);
}

TEST(IndexFrom, Bounds) {
  EXPECT_EQ(IndexFrom("abcabc", "bc", 0), 1);
  EXPECT_EQ(IndexFrom("abcabc", "bc", 2), 4);
  EXPECT_EQ(IndexFrom("abc", "x", 0), -1);
  EXPECT_EQ(IndexFrom("abc", "a", 9), -1);
}

}  // namespace
}  // namespace ks::chardet
