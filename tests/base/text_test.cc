#include "base/text.h"

#include <gtest/gtest.h>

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
      {"nbsp\xC2\xA0", R"("nbsp\u00a0")"},              // a space other than ASCII space
      {"zw\xE2\x80\x8B", R"("zw\u200b")"},              // format character
      {"ls\xE2\x80\xA8", R"("ls\u2028")"},              // line separator
      {"pua\xF3\xB0\x80\x80", R"("pua\U000f0000")"},    // private use, past the BMP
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
  EXPECT_EQ(ToValidUtf8("a\xff" "b\xE2\x82"), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD");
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
