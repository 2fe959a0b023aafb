/*
 * Pins the single-byte code pages and the whole-input Decode and DecodeReplace built around them.
 * The first tests read the tables directly, comparing sets of undefined bytes and selected
 * mappings. The later ones go through the public calls, where Decode refuses the entire input on
 * one bad byte and DecodeReplace puts U+FFFD in its place. The expected text is UTF-8, built from
 * code points by U.
 */
#include "files/readers/chardet/codecs/sbcs.h"

#include <gtest/gtest.h>

#include <set>

#include "files/readers/chardet/decode.h"
#include "files/readers/chardet/registry.h"
#include "test_util.h"

namespace ks::chardet {
namespace {

using testing::Hex;
using testing::U;

// Collects the bytes a page leaves without a character. The table pointer is used unchecked, so
// the caller must first make sure that the page exists.
std::set<int> Undefined(std::string_view name) {
  std::set<int> out;
  const SbcsTable* table = SingleByteTable(name);
  for (int b = 0; b < 256; ++b) {
    if (table->entries[b] == kUndefinedByte) out.insert(b);
  }
  return out;
}

// Expands ranges with both ends included: {0x8F, 0x90} gives two bytes. The counter is an int so
// that a range ending at 0xFF stops; a byte-sized counter would wrap to 0 and loop forever.
std::set<int> Bytes(std::initializer_list<std::pair<int, int>> ranges) {
  std::set<int> out;
  for (auto [lo, hi] : ranges) {
    for (int b = lo; b <= hi; ++b) out.insert(b);
  }
  return out;
}

TEST(SingleByteTables, HasEveryPageWithItsUndefinedBytes) {
  EXPECT_EQ(SingleByteTables().size(), 72u);
  const struct {
    std::string_view name;
    std::set<int> undefined;
  } cases[] = {
      {"ascii", Bytes({{0x80, 0xFF}})},
      {"cp1252", Bytes({{0x81, 0x81}, {0x8D, 0x8D}, {0x8F, 0x90}, {0x9D, 0x9D}})},
      {"cp1251", Bytes({{0x98, 0x98}})},
      {"cp1253", Bytes({{0x81, 0x81},
                        {0x88, 0x88},
                        {0x8A, 0x8A},
                        {0x8C, 0x90},
                        {0x98, 0x98},
                        {0x9A, 0x9A},
                        {0x9C, 0x9F},
                        {0xAA, 0xAA},
                        {0xD2, 0xD2},
                        {0xFF, 0xFF}})},
      {"cp874", Bytes({{0x81, 0x84}, {0x86, 0x90}, {0x98, 0x9F}, {0xDB, 0xDE}, {0xFC, 0xFF}})},
      {"cp857", Bytes({{0xD5, 0xD5}, {0xE7, 0xE7}, {0xF2, 0xF2}})},
      {"iso8859-3", Bytes({{0xA5, 0xA5},
                           {0xAE, 0xAE},
                           {0xBE, 0xBE},
                           {0xC3, 0xC3},
                           {0xD0, 0xD0},
                           {0xE3, 0xE3},
                           {0xF0, 0xF0}})},
      {"iso8859-7", Bytes({{0xAE, 0xAE}, {0xD2, 0xD2}, {0xFF, 0xFF}})},
      {"tis-620", Bytes({{0xA0, 0xA0}, {0xDB, 0xDE}, {0xFC, 0xFF}})},
      {"hp-roman8", Bytes({{0xFF, 0xFF}})},
      {"iso8859-1", {}},
      {"charmap", {}},
      {"cp437", {}},
      {"koi8-r", {}},
      {"mac-roman", {}},
  };
  for (const auto& c : cases) {
    // Must stay an ASSERT, because Undefined on the next line would dereference a null table.
    ASSERT_NE(SingleByteTable(c.name), nullptr) << c.name;
    // Comparing whole sets catches a byte that wrongly gained a character as well as one that lost
    // it.
    EXPECT_EQ(Undefined(c.name), c.undefined) << c.name;
  }
}

TEST(SingleByteTables, KeepsThePinnedRows) {
  // Several rows hold near-identical pages apart: byte D5 is U+0131 in cp850 but the euro sign in
  // cp858, and B0 is U+0660 in mac-arabic but U+06F0 in mac-farsi. Others show that a control byte
  // may move, as 15 does to U+0085 in cp037.
  const struct {
    std::string_view name;
    int byte;
    char32_t cp;
  } cases[] = {
      {"cp1252", 0x80, 0x20AC},       {"iso8859-7", 0xA4, 0x20AC},    {"iso8859-7", 0xA5, 0x20AF},
      {"iso8859-7", 0xAA, 0x037A},    {"iso8859-8", 0xDF, 0x2017},    {"iso8859-8", 0xFD, 0x200E},
      {"iso8859-16", 0xA4, 0x20AC},   {"iso8859-16", 0xA5, 0x201E},   {"mac-roman", 0xDB, 0x20AC},
      {"mac-roman", 0xF0, 0xF8FF},    {"mac-croatian", 0xDB, 0x20AC}, {"mac-turkish", 0xF5, 0xF8A0},
      {"mac-cyrillic", 0xA2, 0x0490}, {"mac-cyrillic", 0xFF, 0x20AC}, {"mac-arabic", 0xA0, 0x0020},
      {"mac-farsi", 0xB0, 0x06F0},    {"mac-arabic", 0xB0, 0x0660},   {"koi8-r", 0x9A, 0x00A0},
      {"koi8-r", 0xBF, 0x00A9},       {"koi8-u", 0xA4, 0x0454},       {"cp1125", 0xF2, 0x0490},
      {"cp866", 0xF2, 0x0404},        {"cp858", 0xD5, 0x20AC},        {"cp850", 0xD5, 0x0131},
      {"cp1140", 0x9F, 0x20AC},       {"cp864", 0x25, 0x066A},        {"cp437", 0x01, 0x0001},
      {"palmos", 0x8D, 0x2666},       {"palmos", 0x9B, 0x203A},       {"palmos", 0x81, 0x0081},
      {"cp720", 0x80, 0x0080},        {"cp1006", 0x85, 0x0085},       {"cp037", 0x15, 0x0085},
      {"cp037", 0x25, 0x000A},        {"cp500", 0x40, 0x0020},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SingleByteTable(c.name)->entries[c.byte], c.cp)
        << c.name << " byte " << std::hex << c.byte;
  }
}

TEST(Decode, SingleBytePages) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  std::string latin1;
  // The counter is a char32_t because U takes a braced list of that type, and an int variable
  // there would be a narrowing error. Bytes from 80 up take two bytes in UTF-8, so the expected
  // text is 128 + 256 = 384 bytes long.
  for (char32_t b = 0; b < 256; ++b) latin1 += U({b});
  EXPECT_EQ(Decode(all, "charmap").text, latin1);
  EXPECT_EQ(Decode(all, "iso8859-1").text, latin1);
  // In this page letters and digits sit elsewhere than in ASCII: C1 is A, 40 is the space and F1
  // is 1.
  EXPECT_EQ(Decode(Hex("C1 40 F1"), "cp037").text, "A 1");
  EXPECT_EQ(Decode(Hex("80 E9"), "Windows-1252").text, U({0x20AC, 0xE9}));
  EXPECT_EQ(Decode(Hex("80 E9"), "cp1252").text, Decode(Hex("80 E9"), "windows-1252").text);
  // The 41 is good and the 81 undefined; the text must still come back empty, not as a partial A.
  const Decoded bad = Decode(Hex("41 81"), "cp1252");
  EXPECT_FALSE(bad.ok());
  EXPECT_EQ(bad.message(), "encprobe: bytes cannot be decoded with this codec");
  EXPECT_EQ(bad.text, "");
  EXPECT_FALSE(Decode(Hex("80"), "ascii").ok());
}

TEST(Decode, UnknownAndNonTextNamesFail) {
  // Names of codecs that exist but yield no text, such as base64, get the same error as an
  // invented name, so callers cannot tell the two apart.
  for (std::string_view name : {"no-such-charset", "base64", "idna", "punycode", "zlib", "ansi"}) {
    const Decoded d = Decode("abc", name);
    EXPECT_EQ(d.error, CodecError::kUnknownCodec) << name;
    EXPECT_EQ(d.message(), "encprobe: unknown codec");
  }
}

TEST(Decode, EmptyInputUnderEveryRegisteredName) {
  for (const EncodingInfo& info : Registry()) {
    // Empty input is a success with empty text, so an empty result does not by itself mean
    // failure; ok() has to be asked.
    const Decoded d = Decode("", info.name);
    EXPECT_TRUE(d.ok()) << info.name;
    EXPECT_EQ(d.text, "");
    EXPECT_EQ(DecodeReplace("", info.name), "");
  }
}

TEST(DecodeReplace, ReplacesByTheUnitOfEachKind) {
  // Single-byte pages give one U+FFFD per undefined byte. In UTF-8 the unit is the longest valid
  // start: E2 82 41 gives one mark and A, but E0 80 80 gives three, as 80 cannot follow E0. An
  // unknown name reads as Windows-1252. For shift_jis, 82 A0 alone is U+3042, yet with the bad
  // bytes 80 81 behind it the same pair turns into U+201A and U+00A0, because the fallback
  // restarts from the first byte.
  const struct {
    std::string_view name;
    std::string in;
    std::string want;
  } cases[] = {
      {"ascii", Hex("41 80 42 FF"), "A" + U({0xFFFD}) + "B" + U({0xFFFD})},
      {"cp1252", Hex("80 81"), U({0x20AC, 0xFFFD})},
      {"no-such-charset", Hex("80 81 9D"), U({0x20AC, 0xFFFD, 0xFFFD})},
      {"utf-8", Hex("E2 82 41"), U({0xFFFD}) + "A"},
      {"utf-8", Hex("C0 AF"), U({0xFFFD, 0xFFFD})},
      {"utf-8", Hex("E0 80 80"), U({0xFFFD, 0xFFFD, 0xFFFD})},
      {"utf-8", Hex("ED A0 80"), U({0xFFFD, 0xFFFD, 0xFFFD})},
      {"utf-8", Hex("F4 90 80 80"), U({0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD})},
      {"utf-8", Hex("F5 80 80 80"), U({0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD})},
      {"utf-8", Hex("41 E2 82"), "A" + U({0xFFFD})},
      {"utf-8", Hex("F0 9F 98 80"), U({0x1F600})},
      // Any other kind falls back to Windows-1252 for the whole input.
      {"utf-16-le", Hex("41 00 42"), "A" + std::string(1, '\0') + "B"},
      {"shift_jis", Hex("82 A0 80 81"), U({0x201A, 0xA0, 0x20AC, 0xFFFD})},
      {"shift_jis", Hex("82 A0"), U({0x3042})},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeReplace(c.in, c.name), c.want) << c.name << " " << c.in;
  }
}

TEST(SbcsCodec, ValidForChecksEveryPresentByte) {
  // The cast is unchecked at run time, so the name has to be that of a single-byte codec.
  const auto* codec = static_cast<const SbcsCodec*>(LookupCodec("cp1252"));
  // Indexed by byte value and starting all false. ValidFor looks at which bytes occur, not at
  // their order or number.
  std::array<bool, 256> present{};
  present['a'] = present[0x80] = true;
  EXPECT_TRUE(codec->ValidFor(present));
  // 8D is undefined in cp1252, so this one extra byte turns the answer around.
  present[0x8D] = true;
  EXPECT_FALSE(codec->ValidFor(present));
}

}  // namespace
}  // namespace ks::chardet
