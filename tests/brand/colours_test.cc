/*
 * Checks the colours a brand may set, from single values up to the finished style sheet.
 * CheckColours takes a light and a dark theme and returns its problems as text, an empty list
 * meaning the themes are accepted. It demands a full set of tokens, plain colour values and enough
 * contrast between the pairs it can measure. Contrast and RGB are tested on their own for the
 * forms of colour they can read, and Brand::CSS for how the themes are written out. Most theme
 * tests begin with GoodLight and GoodDark and spoil one colour, so these two must stay free of
 * problems.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "brand/brand.h"
#include "brand/internal.h"

namespace ks::brand {
namespace {

// A full, readable theme: every required token, passing every contrast check.
std::map<std::string, std::string> GoodLight() {
  return {{"--teal", "#0f766e"},         {"--teal-strong", "#115e59"},  {"--teal-light", "#5eead4"},
          {"--teal-soft", "#ccfbf1"},    {"--teal-softer", "#f0fdfa"},  {"--teal-deep", "#134e4a"},
          {"--nav-active", "#0f766e"},   {"--on-teal", "#ffffff"},      {"--focus", "#14b8a6"},
          {"--tile-teal-bg", "#ccfbf1"}, {"--tile-teal-fg", "#134e4a"}, {"--chart-cur", "#0f766e"},
          {"--chart-prev", "#94a3b8"},   {"--bubble", "#e6fffa"},       {"--chart-s0", "#0f766e"}};
}

// Starts from the light theme so that all the required tokens are present, then swaps the accent
// to a pale teal with dark text on it.
std::map<std::string, std::string> GoodDark() {
  auto t = GoodLight();
  t["--teal"] = "#2dd4bf";
  t["--on-teal"] = "#042f2e";
  t["--teal-deep"] = "#99f6e4";
  t["--teal-strong"] = "#134e4a";
  return t;
}

// A brand may leave colours out altogether; the required tokens matter only once a theme sets
// something.
TEST(CheckColours, NoColoursNoProblems) { EXPECT_TRUE(internal::CheckColours({}).empty()); }

TEST(CheckColours, GoodThemesPass) {
  EXPECT_THAT(internal::CheckColours({GoodLight(), GoodDark()}), ::testing::IsEmpty());
}

// Setting one theme makes the other one compulsory: the empty dark theme gives one problem for
// each of the 15 required tokens, in the order the message lists them.
TEST(CheckColours, LightOnlyMissesEveryRequiredDarkToken) {
  std::vector<std::string> problems = internal::CheckColours({GoodLight(), {}});
  ASSERT_EQ(problems.size(), 15u);
  EXPECT_EQ(problems[0],
            "colours.dark: --teal is missing (a brand that sets colours sets all of: --teal "
            "--teal-strong "
            "--teal-light --teal-soft --teal-softer --teal-deep --nav-active --on-teal --focus "
            "--tile-teal-bg "
            "--tile-teal-fg --chart-cur --chart-prev --bubble --chart-s0)");
  EXPECT_THAT(problems[14], ::testing::StartsWith("colours.dark: --chart-s0 is missing"));
}

TEST(CheckColours, TokensValuesAndContrasts) {
  struct Case {
    std::string token, value, problem;
  };
  const Case cases[] = {
      {"--brand-pink", "#ff00ff",
       "colours.light: --brand-pink is not a token a brand may set (--teal --teal-strong"},
      {"--teal-light", "url(x);",
       "colours.light.--teal-light \"url(x);\" is not a plain colour value"},
      {"--on-teal", "#0f766e",
       "colours.light: --on-teal on --teal has contrast 1.00:1, needs 4.5:1"},
      {"--tile-grey-fg", "#777777", "colours.light: --tile-grey-fg on --tile-grey-bg has contrast"},
      {"--text", "#aaaaaa",
       "colours.light: --text on the page colour #f3f7f6 has contrast 2.15:1, needs 4.5:1"},
      {"--muted", "#999999", "colours.light: --muted on the page colour #f3f7f6 has contrast"},
      {"--teal", "#5eead4", "colours.light: --on-teal on --teal has contrast"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    auto light = GoodLight();
    light[c.token] = c.value;
    // The grey text needs a grey close to it as its background. #777777 on #888888 is only about
    // 1.26:1.
    if (c.token == "--tile-grey-fg") light["--tile-grey-bg"] = "#888888";
    std::vector<std::string> problems = internal::CheckColours({light, GoodDark()});
    ASSERT_FALSE(problems.empty());
    // Only the first problem is compared, and only its beginning, because one bad colour can fail
    // several checks and the long messages end in a list or a ratio.
    EXPECT_THAT(problems[0], ::testing::StartsWith(c.problem));
  }
}

TEST(CheckColours, AccentAndPageColoursFollowTheTheme) {
  auto light = GoodLight();
  // The pale accent reaches only about 1.6:1 on the page colour, below the 3:1 asked of an accent.
  // Black text on it is readable, so --on-teal adds no problem.
  light["--teal"] = "#7dd3c0";
  light["--on-teal"] = "#000000";
  light["--surface"] = "#000000";
  std::vector<std::string> problems = internal::CheckColours({light, GoodDark()});
  EXPECT_THAT(problems, ::testing::Contains(::testing::StartsWith(
                            "colours.light: --teal on the page colour #f3f7f6 has contrast")));
  EXPECT_THAT(problems, ::testing::Contains(::testing::EndsWith(", needs 3:1")));
  // The surface was replaced by black, against which the light accent is fine.
  EXPECT_THAT(problems,
              ::testing::Not(::testing::Contains(::testing::HasSubstr("page colour #ffffff"))));
}

// These values are accepted as plain colours, but their contrast cannot be worked out: no hash
// sign, four digits, a colour name and a function. The pair with --teal is then skipped and not
// counted as a failure.
TEST(CheckColours, UnmeasurableColoursAreNotMeasured) {
  for (const char* value : {"0a8", "#0a8f", "teal", "rgb(0,0,0)"}) {
    SCOPED_TRACE(value);
    auto light = GoodLight();
    light["--on-teal"] = value;
    EXPECT_THAT(internal::CheckColours({light, GoodDark()}), ::testing::IsEmpty());
  }
}

TEST(BrandContrast, ShortFormIsDoubled) {
  EXPECT_EQ(Contrast("#0a8", "#fff"), Contrast("#00aa88", "#ffffff"));
  // White on black is the greatest contrast there is, (1 + 0.05) / (0 + 0.05) = 21. Capital hex
  // digits are read like small ones.
  EXPECT_NEAR(*Contrast("#000", "#FFF"), 21.0, 1e-9);
  EXPECT_FALSE(Contrast("teal", "#fff").has_value());
}

// Each channel is divided by 255 and rounded to three decimals: 0x80 is 128 / 255 = 0.50196, which
// becomes 0.502. The comparison allows almost no difference, so an unrounded fraction would fail.
TEST(BrandRGB, ChannelFractions) {
  struct Case {
    std::string colour;
    std::optional<std::array<double, 3>> want;
  };
  const Case cases[] = {
      {"#808080", std::array<double, 3>{0.502, 0.502, 0.502}},
      {"#ffffff", std::array<double, 3>{1, 1, 1}},
      {"#0a8", std::array<double, 3>{0, 0.667, 0.533}},
      {"#0F766E", std::array<double, 3>{0.059, 0.463, 0.431}},
      {"teal", std::nullopt},
      {"#12345", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colour);
    auto got = RGB(c.colour);
    ASSERT_EQ(got.has_value(), c.want.has_value());
    // For a colour that cannot be read both sides are empty, and there are no channels to compare.
    if (!got) continue;
    EXPECT_DOUBLE_EQ(got->r, (*c.want)[0]);
    EXPECT_DOUBLE_EQ(got->g, (*c.want)[1]);
    EXPECT_DOUBLE_EQ(got->b, (*c.want)[2]);
  }
}

TEST(BrandCss, BlocksPerThemeInTokenOrder) {
  Brand b;
  // --teal is given first but --bg is written first, so the output does not follow the order of
  // assignment. The light theme is still empty and gets no block of its own.
  b.colours.dark = {{"--teal", "#2dd4bf"}, {"--bg", "#000"}};
  EXPECT_EQ(b.CSS(),
            "/* The brand's colours (internal/brand). */\n"
            ":root[data-theme='dark'] {\n"
            "  --bg: #000;\n"
            "  --teal: #2dd4bf;\n"
            "}\n");
  b.colours.light = {{"--teal", "#0f766e"}};
  EXPECT_EQ(b.CSS(),
            "/* The brand's colours (internal/brand). */\n"
            ":root {\n"
            "  --teal: #0f766e;\n"
            "}\n"
            ":root[data-theme='dark'] {\n"
            "  --bg: #000;\n"
            "  --teal: #2dd4bf;\n"
            "}\n");
  // The address of the style sheet is made public once the brand has colours.
  EXPECT_EQ(b.Public().css_url, "/brand/colours.css");
}

}  // namespace
}  // namespace ks::brand
