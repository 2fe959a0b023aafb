/*
 * Pins the ways from an encoding name to something usable. LookupEncoding maps a loose spelling to
 * a registry name, CodecLookup maps it to a codec name and says whether that codec yields text,
 * and LookupCodec returns the shared decoder object. The two name lookups can differ for one
 * input: Shift_JIS becomes shift_jis_2004 in the first and shift_jis in the second. Name cleaning,
 * cut-off tolerance and the letter case tables are covered as well.
 */
#include "files/readers/chardet/registry.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "files/readers/chardet/decode.h"
#include "test_util.h"

namespace ks::chardet {
namespace {

using testing::Hex;

TEST(Registry, HoldsEightySixEntriesWithOneEraBitEach) {
  const auto& registry = Registry();
  ASSERT_EQ(registry.size(), 86u);
  std::set<std::string_view> names;
  for (const EncodingInfo& info : registry) {
    // The insert reports false for a name already in the set, so a duplicate entry fails here.
    EXPECT_TRUE(names.insert(info.name).second) << info.name;
    // Clearing the lowest set bit leaves 0 when a single bit was set: 4 & 3 is 0, but 6 & 5 is 4.
    // Zero passes this test too, which is why the next line rules it out.
    EXPECT_EQ(info.era & (info.era - 1), 0) << info.name;
    EXPECT_NE(info.era, 0) << info.name;
    // Compares addresses: the lookup must return the registry's own element, not a copy or another
    // entry of the same name.
    EXPECT_EQ(RegistryByName(info.name), &info);
  }
  EXPECT_EQ(registry.front().name, "ascii");
  EXPECT_EQ(registry.back().name, "cp273");
  EXPECT_EQ(RegistryByName("cp1252")->languages.size(), 17u);
  EXPECT_TRUE(RegistryByName("gb18030")->multibyte);
  EXPECT_EQ(RegistryByName("nope"), nullptr);
}

TEST(Registry, EveryEntryAndAliasResolvesAndHasACodec) {
  for (const EncodingInfo& info : Registry()) {
    EXPECT_EQ(LookupEncoding(info.name), info.name);
    EXPECT_NE(LookupCodec(info.name), nullptr) << info.name;
    for (std::string_view alias : info.aliases) {
      // An alias needs to resolve to some entry, not necessarily to the one that lists it.
      EXPECT_FALSE(LookupEncoding(alias).empty()) << alias;
    }
  }
}

TEST(LookupEncoding, ResolvesNames) {
  // An empty want means the name is unknown. Spelling matters in places: EUC-JP resolves but
  // euc_jp does not. Codecs that do not produce text, such as base64, count as unknown here. The
  // Kelvin sign row passes because U+212A lower-cases to a plain k.
  const struct {
    std::string_view name;
    std::string_view want;
  } cases[] = {
      {"Windows-1252", "cp1252"},
      {"windows-1252", "cp1252"},
      {"CP1252", "cp1252"},
      {"cp1252", "cp1252"},
      {"1252", "cp1252"},
      {"windows_1252", "cp1252"},
      {"latin", "iso8859-1"},
      {"ISO_8859-1", "iso8859-1"},
      {"Shift_JIS", "shift_jis_2004"},
      {"EUC-JP", "euc_jis_2004"},
      {"IBM037", "cp1140"},
      {"UTF8", "utf-8"},
      {"HZ-GB-2312", "hz"},
      {"\xE2\x84\xAAOI8-R", "koi8-r"},  // Kelvin sign
      {"euc_jp", ""},
      {"ansi", ""},
      {"base64", ""},
      {"base_64", ""},
      {"no-such-charset", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LookupEncoding(c.name), c.want) << c.name;
    // The repeat must give the same answer as the first call, and the uncached route below must
    // agree with both.
    EXPECT_EQ(LookupEncoding(c.name), c.want) << c.name << " (cached)";
    EXPECT_EQ(LookupEncodingUncached(c.name), c.want) << c.name;
  }
}

TEST(LookupEncoding, StaysCorrectPastTheCacheBound) {
  for (int i = 0; i < 10000; ++i) {
    // Every junk name is a temporary that dies with the statement, so a cache has to own its keys.
    // Misses have to stay empty however many distinct names have gone by.
    EXPECT_EQ(LookupEncoding("junk-name-" + std::to_string(i)), "");
  }
  EXPECT_EQ(LookupEncoding("Windows-1252"), "cp1252");
  EXPECT_EQ(LookupEncoding(std::string(100000, 'x')), "");
}

TEST(NormalizeCodecName, CollapsesSeparators) {
  // A run of separators becomes one underscore and disappears at either end, while dots stay. The
  // two bytes of a non-ASCII letter act as a separator too. That literal is split because the hex
  // escape would otherwise take in the digits 1968.
  const struct {
    std::string_view in, want;
  } cases[] = {
      {"ISO-8859-1", "iso_8859_1"},
      {" UTF 8 ", "utf_8"},
      {"Shift_JIS", "shift_jis"},
      {"latin--1", "latin_1"},
      {"--x--", "x"},
      {"ansi_x3.4\xC3\xA9"
       "1968",
       "ansi_x3.4_1968"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizeCodecName(c.in), c.want) << c.in;
}

TEST(LowerCodecName, UsesSimpleMappings) {
  EXPECT_EQ(LowerCodecName("Mac-Roman"), "mac-roman");
  // The lower case of U+0130 is two code points, i and U+0307, so two bytes become three and the
  // result can be longer than the input.
  EXPECT_EQ(LowerCodecName("\xC4\xB0SO"), "i\xCC\x87so");  // U+0130
  // The literals are split before B, which is a hex digit and would extend the escape.
  EXPECT_EQ(LowerCodecName("A\xFF"
                           "B"),
            "a\xFF"
            "b");  // invalid byte kept
}

TEST(CodecLookup, ResolvesCodecNames) {
  // Found and text are separate answers: base64 is found but does not decode to text. The row with
  // a NUL gives its length, 6, because building the view from the pointer alone would stop at the
  // NUL and test utf instead.
  const struct {
    std::string_view in;
    std::string_view name;
    bool text;
    bool found;
  } cases[] = {
      {"SHIFT_JIS", "shift_jis", true, true},
      {"MacRoman", "mac-roman", true, true},
      {"IBM855", "cp855", true, true},
      {"UTF-8-SIG", "utf-8-sig", true, true},
      {"latin--1", "iso8859-1", true, true},
      {"Windows-1252", "cp1252", true, true},
      {"ansi_x3.4-1968", "ascii", true, true},
      {"base64", "base64", false, true},
      {"rot13", "rot-13", false, true},
      {"ansi", "", false, false},
      {std::string_view("utf\0-8", 6), "", false, false},
  };
  for (const auto& c : cases) {
    const CodecName got = CodecLookup(c.in);
    EXPECT_EQ(got.found, c.found) << c.in;
    EXPECT_EQ(got.name, c.name) << c.in;
    EXPECT_EQ(got.text_codec, c.text) << c.in;
  }
}

TEST(CodecLookup, EveryReportedNameHasADecoder) {
  // Here the names keep their own codec, so EUC-JP gives euc_jp, where LookupEncoding would give
  // euc_jis_2004. LookupCodec has to accept the reported spelling directly, without a prior
  // CodecLookup.
  const struct {
    std::string_view reported, codec;
  } cases[] = {
      {"Big5", "big5"},
      {"IBM855", "cp855"},
      {"IBM866", "cp866"},
      {"CP874", "cp874"},
      {"CP932", "cp932"},
      {"CP949", "cp949"},
      {"EUC-JP", "euc_jp"},
      {"EUC-KR", "euc_kr"},
      {"GB18030", "gb18030"},
      {"HZ-GB-2312", "hz"},
      {"ISO-2022-JP", "iso2022_jp"},
      {"ISO-2022-KR", "iso2022_kr"},
      {"ISO-8859-1", "iso8859-1"},
      {"ISO-8859-13", "iso8859-13"},
      {"Johab", "johab"},
      {"KOI8-R", "koi8-r"},
      {"MacCyrillic", "mac-cyrillic"},
      {"MacRoman", "mac-roman"},
      {"SHIFT_JIS", "shift_jis"},
      {"TIS-620", "tis-620"},
      {"UTF-16", "utf-16"},
      {"UTF-32", "utf-32"},
      {"UTF-8-SIG", "utf-8-sig"},
      {"Windows-1250", "cp1250"},
      {"Windows-1257", "cp1257"},
      {"KZ1048", "kz1048"},
      {"MacGreek", "mac-greek"},
      {"MacIceland", "mac-iceland"},
      {"MacLatin2", "mac-latin2"},
      {"MacTurkish", "mac-turkish"},
      {"iso2022_jp_2004", "iso2022_jp_2004"},
      {"utf-16-le", "utf-16-le"},
      {"cp1140", "cp1140"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CodecLookup(c.reported).name, c.codec) << c.reported;
    EXPECT_NE(LookupCodec(c.reported), nullptr) << c.reported;
  }
}

TEST(DecodesWithoutError, ToleratesACutOffTailOnly) {
  // E2 82 is the start of a three-byte character, so more input could complete it. In E2 41 the
  // second byte already breaks the sequence, which no further input can mend.
  EXPECT_TRUE(DecodesWithoutError(Hex("E2 82"), "utf-8"));
  EXPECT_FALSE(DecodesCompletely(Hex("E2 82"), "utf-8"));
  EXPECT_FALSE(DecodesWithoutError(Hex("E2 41"), "utf-8"));
  EXPECT_TRUE(DecodesCompletely("abc", "ascii"));
  EXPECT_FALSE(DecodesWithoutError("abc", "no-such-codec"));
  EXPECT_FALSE(DecodesWithoutError("abc", "base64"));
}

TEST(LookupCodec, ManyThreadsGetTheSameCodec) {
  // Sized before any thread starts, so the elements do not move and each thread writes its own
  // slot without a lock.
  std::vector<const Codec*> got(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < got.size(); ++i) {
    // The index is captured by value because the loop changes it while threads run. Odd and even
    // threads use different spellings of one codec, so aliases must share the object too.
    threads.emplace_back([&got, i] { got[i] = LookupCodec(i % 2 ? "Shift_JIS" : "sjis"); });
  }
  // All threads must be joined before the slots are read.
  for (auto& t : threads) t.join();
  for (const Codec* codec : got) EXPECT_EQ(codec, got[0]);
  EXPECT_NE(got[0], nullptr);
}

// In the table 1 marks upper case, 2 lower case and 0 anything else, including undefined bytes.
// For utf-8 the byte C0 is 0, since a byte of a longer sequence is no letter by itself. An
// encoding without a table gives nullptr, so callers must check.
TEST(LetterCaseTable, MarksLettersByCase) {
  const auto* cp1252 = LetterCaseTable("cp1252");
  ASSERT_NE(cp1252, nullptr);
  EXPECT_EQ((*cp1252)[0xC0], 1);  // À
  EXPECT_EQ((*cp1252)[0xE0], 2);  // à
  EXPECT_EQ((*cp1252)[0x80], 0);  // €
  EXPECT_EQ((*cp1252)[0x81], 0);  // undefined
  const auto* utf8 = LetterCaseTable("utf-8");
  ASSERT_NE(utf8, nullptr);
  EXPECT_EQ((*utf8)['A'], 1);
  EXPECT_EQ((*utf8)['z'], 2);
  EXPECT_EQ((*utf8)[0xC0], 0);
  EXPECT_EQ(LetterCaseTable("cp037"), nullptr);
}

}  // namespace
}  // namespace ks::chardet
