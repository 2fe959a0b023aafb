/*
 * Checks the character-level helpers: which code points count as space, how UTF-8 is decoded one
 * character at a time, and trimming by those same spaces.
 */
#include "files/core/unicode.h"

#include <gtest/gtest.h>

namespace ks::files::core {
namespace {

TEST(IsSpace, WhiteSpaceAndInformationSeparators) {
  for (char32_t c : {U'\t', U'\n', U'\v', U'\f', U'\r', U' ', U'\u001C', U'\u001F', U'\u0085',
                     U'\u00A0', U'\u2000', U'\u200A', U'\u2028', U'\u3000'}) {
    EXPECT_TRUE(IsSpace(c)) << static_cast<uint32_t>(c);
  }
  // The zero width space and the byte order mark are not white space, and U+001B sits just below
  // the separators that begin at U+001C.
  for (char32_t c : {U'a', U'\u200B', U'\u0000', U'\u001B', U'\uFEFF'}) {
    EXPECT_FALSE(IsSpace(c)) << static_cast<uint32_t>(c);
  }
}

TEST(DecodeUtf8, InvalidBytesAreOneReplacementCharacterEach) {
  struct Case {
    std::string_view text;
    char32_t ch;
    size_t len;
  } cases[] = {
      {"a", U'a', 1},
      {"\xC3\xA9", U'é', 2},
      {"\xE2\x82\xB9", U'₹', 3},
      {"\xF0\x9F\x98\x80", U'\U0001F600', 4},
      {"\xFF", kReplacementChar, 1},
      {"\xC0\x80", kReplacementChar, 1},
      {"\xED\xA0\x80", kReplacementChar, 1},
      {"\xE2\x82", kReplacementChar, 1},
      {"\xEF\xBF\xBD", kReplacementChar, 3},
  };
  for (const Case& c : cases) {
    // A length of 1 marks a bad byte; a genuine U+FFFD in the text has length 3, so the two can be
    // told apart.
    DecodedChar d = DecodeUtf8(c.text, 0);
    EXPECT_EQ(d.ch, c.ch) << c.text;
    EXPECT_EQ(d.len, c.len) << c.text;
  }
}

TEST(TrimSpace, UnicodeSpaceAtBothEnds) {
  EXPECT_EQ(TrimSpace("\u00A0 x y\u3000\t"), "x y");
  EXPECT_EQ(TrimSpace(" \xFF "), "\xFF");
  EXPECT_TRUE(IsBlank("\u2028\u001C "));
  EXPECT_FALSE(IsBlank("\u200B"));
}

}  // namespace
}  // namespace ks::files::core
