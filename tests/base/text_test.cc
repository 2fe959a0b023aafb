#include "base/text.h"

#include <gtest/gtest.h>

#include <string>

#include "base/strings.h"

namespace ks {
namespace {

TEST(Text, QuoteFollowsGoRules) {
  struct Case {
    std::string_view in;
    std::string_view want;
  };
  const Case cases[] = {
      {"", R"("")"},
      {"plain", R"("plain")"},
      {"say \"hi\"\\", R"("say \"hi\"\\")"},
      {"a\nb\tc\r\a\b\f\v", R"("a\nb\tc\r\a\b\f\v")"},
      {std::string_view("\x00\x01\x7f", 3), R"("\x00\x01\x7f")"},
      {"na\xC3\xAFve \xE2\x82\xAC", "\"na\xC3\xAFve \xE2\x82\xAC\""},  // printable stays
      {"bad \xff\xfe end", R"("bad \xff\xfe end")"},
      {"cut \xE2\x82", R"("cut \xe2\x82")"},
      {"nbsp\xC2\xA0", R"("nbsp\u00a0")"},            // a space other than ASCII space
      {"zw\xE2\x80\x8B", R"("zw\u200b")"},            // format character
      {"ls\xE2\x80\xA8", R"("ls\u2028")"},            // line separator
      {"pua\xF3\xB0\x80\x80", R"("pua\U000f0000")"},  // private use, past the BMP
      {"emoji \xF0\x9F\x98\x80", "\"emoji \xF0\x9F\x98\x80\""},
  };
  for (const auto& c : cases) EXPECT_EQ(Quote(c.in), c.want) << c.want;
}

TEST(Text, Validation) {
  EXPECT_TRUE(IsValidUtf8("na\xC3\xAFve \xF0\x9F\x98\x80"));
  EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));          // overlong
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));      // surrogate
  EXPECT_FALSE(IsValidUtf8("\xF4\x90\x80\x80"));  // past U+10FFFF
  EXPECT_FALSE(IsValidUtf8("\xE2\x82"));          // truncated
  // A bad or a good character at every place in and around runs of ASCII,
  // which are checked a word at a time.
  for (size_t at = 0; at <= 17; ++at) {
    std::string text(17, 'a');
    EXPECT_FALSE(IsValidUtf8(text.insert(at, "\xFF"))) << at;
    text = std::string(17, 'a');
    EXPECT_FALSE(IsValidUtf8(text.insert(at, "\xE2\x82"))) << at;
    text = std::string(17, 'a');
    EXPECT_TRUE(IsValidUtf8(text.insert(at, "\xC3\xAF"))) << at;
  }
  EXPECT_EQ(ToValidUtf8("a\xff"
                        "b\xE2\x82"),
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(ToValidUtf8("ok \xEF\xBF\xBD"), "ok \xEF\xBF\xBD");
}

TEST(Text, CutNeverSplitsACharacter) {
  const std::string texts[] = {"na\xC3\xAFve", "\xF0\x9F\x98\x80\xF0\x9F\x91\x8D x \xE2\x82\xAC",
                               "\xE4\xB8\xAD\xE6\x96\x87"};
  for (const auto& text : texts) {
    for (size_t n = 0; n <= text.size() + 1; ++n) {
      const std::string_view cut = CutUtf8(text, n);
      EXPECT_LE(cut.size(), n);
      EXPECT_TRUE(IsValidUtf8(cut)) << text << " at " << n;
      EXPECT_TRUE(std::string_view(text).starts_with(cut));
      // Nothing more than the straddling character is dropped.
      EXPECT_GE(cut.size() + 3, std::min(n, text.size()));
    }
  }
  EXPECT_EQ(CutUtf8("na\xC3\xAFve", 3), "na");
  EXPECT_EQ(CutUtf8("na\xC3\xAFve", 4), "na\xC3\xAF");
}

TEST(Text, AppendUtf8ReplacesSurrogates) {
  std::string out;
  AppendUtf8(out, U'é');
  AppendUtf8(out, 0xD800);
  AppendUtf8(out, 0x1F600);
  EXPECT_EQ(out, "\xC3\xA9\xEF\xBF\xBD\xF0\x9F\x98\x80");
  out.clear();
  AppendUtf8(out, 0xDFFF);
  AppendUtf8(out, 0x110000);
  AppendUtf8(out, 0x10FFFF);
  EXPECT_EQ(out, "\xEF\xBF\xBD\xEF\xBF\xBD\xF4\x8F\xBF\xBF");
  EXPECT_TRUE(IsValidUtf8(out));
}

// Forwards and backwards decoding agree on every kind of sequence, valid or not.
TEST(Text, DecodeRuneBothWays) {
  struct Case {
    std::string_view text;
    char32_t rune;
    size_t size;
  };
  const Case cases[] = {
      {"a", U'a', 1},
      {"\xC3\xA9", U'\u00E9', 2},
      {"\xE2\x82\xAC", U'\u20AC', 3},
      {"\xF0\x9F\x98\x80", U'\U0001F600', 4},
      {"\xEF\xBF\xBD", kReplacementChar, 3},      // the encoded U+FFFD itself
      {"\xC0\x80", kReplacementChar, 1},          // overlong
      {"\xED\xA0\x80", kReplacementChar, 1},      // surrogate
      {"\xF4\x90\x80\x80", kReplacementChar, 1},  // past U+10FFFF
      {"\xE2\x82", kReplacementChar, 1},          // truncated
      {"\xFF", kReplacementChar, 1},
      {"\x80", kReplacementChar, 1},  // lone continuation byte
  };
  for (const Case& c : cases) {
    size_t size = 0;
    EXPECT_EQ(DecodeRune(c.text, &size), c.rune) << Quote(c.text);
    EXPECT_EQ(size, c.size) << Quote(c.text);
    const std::string after = ks::StrCat("x", c.text);
    const char32_t last = DecodeLastRune(after, &size);
    if (c.size == c.text.size()) {  // a whole character ends the text
      EXPECT_EQ(last, c.rune) << Quote(c.text);
      EXPECT_EQ(size, c.size) << Quote(c.text);
    } else {
      EXPECT_EQ(last, kReplacementChar) << Quote(c.text);
      EXPECT_EQ(size, 1u) << Quote(c.text);
    }
  }
  EXPECT_EQ(CountRunes("a\xC3\xA9\xFF\xE2\x82"), 5u);  // a, é, and three invalid bytes
  EXPECT_EQ(CountRunes(""), 0u);
}

TEST(Text, IsSpaceTakesWhiteSpaceAndSeparators) {
  for (char32_t c :
       {U'\t', U'\n', U'\v', U'\f', U'\r', U' ', char32_t{0x1C}, char32_t{0x1F}, char32_t{0x85},
        char32_t{0xA0}, char32_t{0x2000}, char32_t{0x200A}, char32_t{0x3000}}) {
    EXPECT_TRUE(IsSpace(c)) << static_cast<uint32_t>(c);
  }
  for (char32_t c : {U'a', char32_t{0}, char32_t{0x1B}, char32_t{0x200B}, char32_t{0xFEFF}}) {
    EXPECT_FALSE(IsSpace(c)) << static_cast<uint32_t>(c);
  }
  // Go's TrimSpace keeps the separators.
  EXPECT_EQ(TrimSpace("\x1Cx\x1F"), "\x1Cx\x1F");
}

}  // namespace
}  // namespace ks

namespace ks {
namespace {

TEST(Text, Trimming) {
  EXPECT_EQ(TrimAsciiSpace(" \t a b \r\n"), "a b");
  EXPECT_EQ(TrimAsciiSpace("   "), "");
  EXPECT_EQ(TrimAsciiSpace("\xC2\xA0x"), "\xC2\xA0x");  // not ASCII space
  EXPECT_EQ(TrimSpace("\xC2\xA0\xE3\x80\x80 x y\xE2\x80\xA8\t"), "x y");
  EXPECT_EQ(TrimSpace(" na\xC3\xAFve "), "na\xC3\xAFve");
  EXPECT_EQ(TrimSpace("\xE2\x80\x8B"), "\xE2\x80\x8B");  // zero-width space is not white space
  EXPECT_EQ(TrimSpace("a\xff"), "a\xff");
  EXPECT_EQ(TrimSpace(""), "");
}

}  // namespace
}  // namespace ks
