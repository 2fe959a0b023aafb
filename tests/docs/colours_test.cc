/*
 * Fixes how a palette is made: HexOf turns channels into hex, Token reads one brand colour or
 * falls back, and Colours lays brand tokens and an optional accent over the defaults. Results are
 * six upper-case digits without the hash sign.
 */
#include "docs/colours.h"

#include <gtest/gtest.h>

namespace ks::docs {
namespace {

using Tokens = std::map<std::string, std::string>;

TEST(DocHexOf, RoundsAndClamps) {
  EXPECT_EQ(HexOf(0, 0, 0), "000000");
  EXPECT_EQ(HexOf(1, 1, 1), "FFFFFF");
  // Channels are scaled by 255 and rounded: 127.5 becomes 128 (80), 51 is 33, and 1.02 becomes 1
  // (01).
  EXPECT_EQ(HexOf(0.5, 0.2, 0.004), "803301");
  // Values outside 0 to 1 are clamped to 00 and FF; 0.0625 gives 15.94, rounded to 16 (10).
  EXPECT_EQ(HexOf(-0.5, 1.7, 0.0625), "00FF10");
}

TEST(DocToken, ReadsBrandColourOrFallsBack) {
  // Three digits are doubled one by one. A colour name or five digits can't be read, so the
  // fallback is used.
  const Tokens light = {{"--teal", "#abc"}, {"--chart-up", "teal"}, {"--chart-s0", "#12345"}};
  EXPECT_EQ(Token(light, "--teal", "0F766E"), "AABBCC");
  EXPECT_EQ(Token(light, "--chart-up", "0A8F82"), "0A8F82");
  EXPECT_EQ(Token(light, "--chart-s0", "0A8F82"), "0A8F82");
  EXPECT_EQ(Token(light, "--missing", "123456"), "123456");
}

TEST(DocColours, WithoutBrandColoursGivesTheFixedPalette) {
  const Palette p = Colours({}, "");
  EXPECT_EQ(p.accent, "0F766E");
  EXPECT_EQ(p.series, (std::vector<std::string>{"0A8F82", "EB6834", "2A78D6", "EDA100", "E87BA4",
                                                "4A3AA7", "5F8F1F", "8A6A4F"}));
  EXPECT_EQ(p.up, "0A8F82");
  EXPECT_EQ(p.down, "D9582B");
  EXPECT_EQ(p.total, "24443F");
  EXPECT_EQ(p.cur, "0F766E");
  EXPECT_EQ(p.prev, "A7D8D2");
  EXPECT_EQ(p.rest, "B4C6C2");
  EXPECT_EQ(p.ink, "10231F");
  EXPECT_EQ(p.muted, "4B635E");
  EXPECT_EQ(p.grid, "E3ECEA");
  EXPECT_EQ(p.zero, "BFD3CF");
  EXPECT_EQ(p.light, "F3F7F6");
  EXPECT_EQ(p.up_text, "0F766E");
  EXPECT_EQ(p.down_text, "BE3131");
}

TEST(DocColours, BrandTokensFillTheirFields) {
  const Tokens light = {{"--teal", "#112233"},
                        {"--chart-s3", "#ffffff"},
                        {"--chart-rest", "#000"},
                        {"--chart-grid", "#010203"},
                        {"--chart-total", "#a0b0c0"}};
  const Palette p = Colours(light, "");
  EXPECT_EQ(p.accent, "112233");
  // One token feeds both fields, while series 2, without a token, keeps its default.
  EXPECT_EQ(p.up_text, "112233");
  EXPECT_EQ(p.series[3], "FFFFFF");
  EXPECT_EQ(p.series[2], "2A78D6");
  EXPECT_EQ(p.rest, "000000");
  EXPECT_EQ(p.grid, "010203");
  EXPECT_EQ(p.total, "A0B0C0");
}

TEST(DocColours, ReadableAccentReplacesOnlyTheAccent) {
  const Tokens light = {{"--teal", "#112233"}};
  struct Case {
    std::string accent;
    std::string want;
  };
  // Outer spaces and letter case don't matter, but the hash sign does: "abc" is refused and --teal
  // stays.
  const Case cases[] = {
      {"#abc", "AABBCC"}, {"  #A1b2C3 \n", "A1B2C3"}, {"teal", "112233"}, {"#12345", "112233"},
      {"", "112233"},     {"abc", "112233"},
  };
  for (const Case& c : cases) {
    const Palette p = Colours(light, c.accent);
    EXPECT_EQ(p.accent, c.want) << c.accent;
    EXPECT_EQ(p.up_text, "112233") << c.accent;
  }
}

TEST(DocPalette, SeriesAndToneColours) {
  const Palette p = Colours({}, "");
  EXPECT_EQ(p.SeriesColour(0), "0A8F82");
  // There are eight series colours, so index 9 wraps round to 9 - 8 = 1.
  EXPECT_EQ(p.SeriesColour(9), "EB6834");
  EXPECT_EQ(p.ToneColour("up"), p.up_text);
  EXPECT_EQ(p.ToneColour("down"), p.down_text);
  EXPECT_EQ(p.ToneColour("flat"), p.muted);
  EXPECT_EQ(p.ToneColour(""), p.muted);
}

}  // namespace
}  // namespace ks::docs
