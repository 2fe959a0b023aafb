/*
 * Checks how bytes in a workbook's legacy encoding become UTF-8 and how the encoding's name is
 * chosen. CodecForCodepage turns a code page number into a codec name, NormEncoding brings
 * different spellings of a name to one form, and Decode does the conversion or throws a
 * ReaderError. The messages use the wording of Python's codecs, including byte positions, and are
 * compared in full. Try folds text and error into one string so that both kinds of result fit in
 * the same table.
 */
#include "files/readers/xls/codepage.h"

#include <gtest/gtest.h>

#include <string>

#include "files/readers/xls/reader_error.h"

namespace ks::files::readers::xls {
namespace {

// Decodes and shows either the UTF-8 text or "error: <message>".
std::string Try(std::string_view bytes, std::string_view encoding) {
  // Only ReaderError becomes text. An exception of another type leaves the function and fails the
  // test.
  try {
    return Decode(bytes, encoding);
  } catch (const ReaderError& e) {
    return std::string("error: ") + e.what();
  }
}

TEST(Decode, Table) {
  // The bytes are a std::string because UTF-16 input holds NUL bytes. Such rows give the length
  // explicitly, since a plain literal would end at the first NUL.
  struct Case {
    std::string bytes;
    std::string encoding;
    std::string want;
  };
  // The bytes 3D D8 00 DE are the units D83D and DE00, which combine to 0x10000 + 0x3D * 0x400 +
  // 0x200 = U+1F600. When a high surrogate has no partner, the reported range depends on what
  // follows: with one stray byte it is 0-2, with a complete unit that is no low surrogate it is
  // 0-1. The neighbours cp850 and cp858 differ at D5, where the second has the euro sign.
  const Case cases[] = {
      {"", "latin_1", ""},
      {"", "utf_16_le", ""},
      {"", "cp1252", ""},
      {"", "cp932", ""},
      {"", "windows-1252", "error: unknown encoding: windows-1252"},
      {"\xE9", "iso-8859-1", "\u00E9"},
      {"\xE9", "ISO_8859-1", "\u00E9"},
      {"\xE9", "Latin-1", "\u00E9"},
      {"\xE9", "CP1252", "\u00E9"},
      {std::string("\x3D\xD8\x00\xDE", 4), "utf_16_le", "\U0001F600"},
      {std::string("\x3D\xD8\x00\xDE", 4), "UTF-16LE", "\U0001F600"},
      {std::string("\x00\xDC", 2), "utf_16_le",
       "error: 'utf-16-le' codec can't decode bytes in position 0-1: illegal encoding"},
      {"\x3D\xD8", "utf_16_le",
       "error: 'utf-16-le' codec can't decode bytes in position 0-1: unexpected end of data"},
      {"\x3D\xD8\x41", "utf_16_le",
       "error: 'utf-16-le' codec can't decode bytes in position 0-2: unexpected end of data"},
      {std::string("\x3D\xD8\x41\x00", 4), "utf_16_le",
       "error: 'utf-16-le' codec can't decode bytes in position 0-1: illegal UTF-16 surrogate"},
      {std::string("\x41\x00\x42", 3), "utf_16_le",
       "error: 'utf-16-le' codec can't decode byte 0x42 in position 2: truncated data"},
      {"\x80", "cp1252", "\u20AC"},
      {"abc\x81", "cp1252",
       "error: 'charmap' codec can't decode byte 0x81 in position 3: character maps to "
       "<undefined>"},
      {"\x8D", "cp1252",
       "error: 'charmap' codec can't decode byte 0x8d in position 0: character maps to "
       "<undefined>"},
      {"\x9D", "cp1252",
       "error: 'charmap' codec can't decode byte 0x9d in position 0: character maps to "
       "<undefined>"},
      {"abc", "cp367", "abc"},
      {"\xE9", "cp367",
       "error: 'ascii' codec can't decode byte 0xe9 in position 0: ordinal not in range(128)"},
      {"\x80\x41", "cp936",
       "error: 'gbk' codec can't decode byte 0x80 in position 0: illegal multibyte sequence"},
      {"\xA1\xA4\xA1\xAA", "cp936", "\u00B7\u2014"},
      {"\xA8\xBF", "cp936",
       "error: 'gbk' codec can't decode byte 0xa8 in position 0: illegal multibyte sequence"},
      {"\x82\xA0", "cp932", "\u3042"},
      {"\x81\x5F\x81\x60\x87\x40\xF0\x40", "cp932", "\uFF3C\uFF5E\u2460\uE000"},
      {"\xA1\xDF\xA0\xFD", "cp932", "\uFF61\uFF9F\uF8F0\uF8F1"},
      {"abcd\x82", "cp932",
       "error: 'cp932' codec can't decode byte 0x82 in position 4: incomplete multibyte sequence"},
      {"\xA2\xE6\x81\x41", "cp949", "\u20AC\uAC02"},
      {"\xA1\x45\xA3\xE1\xF9\xFE", "cp950", "\u2027\u20AC\u2593"},
      {"\x88\x61\x84\x41\xD9\xA1", "cp1361", "\uAC00\u3000\u21D2"},
      {"\xD5", "cp850", "\u0131"},
      {"\xD5", "cp858", "\u20AC"},
      {"\x25", "cp864", "\u066A"},
      {"\xF0\xDB", "mac_roman", "\uF8FF\u20AC"},
      {"\xF5", "mac_turkish", "\uF8A0"},
      {"\xC1", "cp1251", "\u0411"},
      {"\xC1", "cp500", "A"},
      {"\x98", "cp1251",
       "error: 'charmap' codec can't decode byte 0x98 in position 0: character maps to "
       "<undefined>"},
      {"\xE1", "mac_greek", "\u03B1"},
      {"\x80", "cp720", "\u0080"},
      {"\x9F", "cp1140", "\u20AC"},
      {"x", "cp1047", "error: unknown encoding: cp1047"},
      {"x", "unknown_codepage_65001", "error: unknown encoding: unknown_codepage_65001"},
  };
  for (const auto& c : cases) {
    // Many rows share an encoding, so the expected text is printed too and tells which row failed.
    EXPECT_EQ(Try(c.bytes, c.encoding), c.want) << c.encoding << " " << c.want;
  }
}

TEST(Decode, ErrorKinds) {
  try {
    Decode("", "nope");
    // FAIL returns from the test at once, so the checks below it do not run after a missing
    // exception.
    FAIL();
  } catch (const ReaderError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::kUnknownEncoding);
  }
  try {
    DecodeWith("a", "");
    FAIL();
  } catch (const ReaderError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::kWrongType);
    EXPECT_STREQ(e.what(), "decode() argument 'encoding' must be str, not None");
  }
  try {
    // 0x81 has no character in cp1252. The codec is known here, so the kind is a decode failure
    // and not an unknown encoding.
    Decode("\x81", "cp1252");
    FAIL();
  } catch (const ReaderError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::kDecode);
  }
}

// A result is only a name, not a promise that Decode knows it: 1999 simply becomes cp1999. Numbers
// 10000 and 32768 both mean mac_roman, and 32769 means cp1252. For 20000 and 65001 there is no
// name, and the caller has to deal with nullopt.
TEST(CodecForCodepage, Rule) {
  EXPECT_EQ(CodecForCodepage(1251), "cp1251");
  EXPECT_EQ(CodecForCodepage(437), "cp437");
  EXPECT_EQ(CodecForCodepage(936), "cp936");
  EXPECT_EQ(CodecForCodepage(1999), "cp1999");
  EXPECT_EQ(CodecForCodepage(10000), "mac_roman");
  EXPECT_EQ(CodecForCodepage(32768), "mac_roman");
  EXPECT_EQ(CodecForCodepage(32769), "cp1252");
  EXPECT_EQ(CodecForCodepage(1200), "utf_16_le");
  EXPECT_EQ(CodecForCodepage(20000), std::nullopt);
  EXPECT_EQ(CodecForCodepage(65001), std::nullopt);
}

TEST(NormEncoding, Forms) {
  // Case and hyphens do not matter, and aliases such as cp819 end at the same name. The results
  // are spelled like those of CodecForCodepage.
  EXPECT_EQ(NormEncoding("ISO-8859-1"), "latin_1");
  EXPECT_EQ(NormEncoding("cp819"), "latin_1");
  EXPECT_EQ(NormEncoding("UTF16LE"), "utf_16_le");
  EXPECT_EQ(NormEncoding("Mac-Roman"), "mac_roman");
}

}  // namespace
}  // namespace ks::files::readers::xls
