/*
 * Checks the theme part that ThemeXml writes from a Palette. Colours builds the palette from brand
 * tokens and a document accent, and ThemeXml turns it into the twelve named slots of the colour
 * scheme. The tests follow that path: first the defaults, then a series list that is shorter than
 * the slots need, then unreadable values at either stage. Slot and Scheme build the expected XML,
 * so a test compares whole elements in their order.
 */
#include "docs/theme.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "docs/package.h"
#include "docs/package_reader.h"

namespace ks::docs {
namespace {

using ::testing::HasSubstr;

// The value is six hex digits without a leading #, as srgbClr expects.
std::string Slot(const std::string& name, const std::string& colour) {
  return "<a:" + name + "><a:srgbClr val=\"" + colour + "\"/></a:" + name + ">";
}

std::string Scheme(const std::vector<std::pair<std::string, std::string>>& slots) {
  std::string out = "<a:clrScheme name=\"Brief\">";
  for (const auto& [name, colour] : slots) out += Slot(name, colour);
  return out + "</a:clrScheme>";
}

// The link colours are not separate defaults: hlink repeats accent3 and folHlink repeats accent6.
TEST(DocTheme, DefaultPaletteGivesTheBriefScheme) {
  const std::string xml = ThemeXml(Colours({}, ""));
  EXPECT_THAT(xml, HasSubstr(Scheme({{"dk1", "10231F"},
                                     {"lt1", "FFFFFF"},
                                     {"dk2", "24443F"},
                                     {"lt2", "F3F7F6"},
                                     {"accent1", "0F766E"},
                                     {"accent2", "EB6834"},
                                     {"accent3", "2A78D6"},
                                     {"accent4", "EDA100"},
                                     {"accent5", "E87BA4"},
                                     {"accent6", "4A3AA7"},
                                     {"hlink", "2A78D6"},
                                     {"folHlink", "4A3AA7"}})));
  EXPECT_TRUE(xml.starts_with(std::string(kXmlHead) +
                              "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/"
                              "2006/main\" name=\"Brief\"><a:themeElements><a:clrScheme"));
  EXPECT_TRUE(
      xml.ends_with("</a:themeElements><a:objectDefaults/><a:extraClrSchemeLst/></a:theme>"));
  EXPECT_THAT(xml, HasSubstr("<a:majorFont><a:latin typeface=\"Calibri\"/><a:ea typeface=\"\"/>"
                             "<a:cs typeface=\"\"/></a:majorFont>"));
  EXPECT_THAT(xml, HasSubstr("<a:ln w=\"19050\" cap=\"flat\" cmpd=\"sng\" algn=\"ctr\">"
                             "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
                             "<a:prstDash val=\"solid\"/><a:miter lim=\"800000\"/></a:ln>"));
  EXPECT_EQ(testing::XmlLint(xml), "");
}

// Slot accentN takes series[(N - 1) % count] from accent2 on. With three colours accent4 gives 3 %
// 3 = 0, the first one, and accent6 gives 5 % 3 = 2. The links use positions 2 and 5, which both
// land on the third colour. accent1 comes from the palette's accent, so series[0] does not reach
// it.
TEST(DocTheme, SeriesPickedByPositionModuloTheirCount) {
  Palette three = Colours({}, "");
  three.series = {"000000", "111111", "222222"};
  EXPECT_THAT(ThemeXml(three), HasSubstr(Slot("accent1", "0F766E") + Slot("accent2", "111111") +
                                         Slot("accent3", "222222") + Slot("accent4", "000000") +
                                         Slot("accent5", "111111") + Slot("accent6", "222222") +
                                         Slot("hlink", "222222") + Slot("folHlink", "222222")));
  Palette one = three;
  one.series = {"ABCDEF"};
  const std::string xml = ThemeXml(one);
  for (const char* slot :
       {"accent2", "accent3", "accent4", "accent5", "accent6", "hlink", "folHlink"}) {
    EXPECT_THAT(xml, HasSubstr(Slot(slot, "ABCDEF")));
  }
}

TEST(DocTheme, UnreadableColoursStillGiveWellFormedXml) {
  // A brand colour with a control character is unreadable: its token falls back.
  const Palette from_brand =
      Colours({{"--teal", "#0f7\x01"}, {"--chart-s1", "\"/><x>"}}, "#12\x0c");
  EXPECT_EQ(from_brand.accent, "0F766E");
  EXPECT_EQ(from_brand.series[1], "EB6834");
  EXPECT_EQ(testing::XmlLint(ThemeXml(from_brand)), "");

  // An unreadable document accent leaves the brand's accent in place.
  EXPECT_THAT(ThemeXml(Colours({{"--teal", "#112233"}}, "#1\x01\"")),
              HasSubstr(Slot("accent1", "112233")));

  // These fields are set after Colours has run, so ThemeXml has to check them itself. It falls
  // back to the built-in defaults and not to the brand: accent1 returns to 0F766E, although the
  // brand gave 112233. An unreadable series colour becomes that default accent too, not the
  // default colour of its position.
  Palette broken = Colours({{"--teal", "#112233"}}, "");
  broken.accent = "bad\x01\"";
  broken.ink = "<ink>";
  broken.series = {"\x02", "A&B"};
  const std::string xml = ThemeXml(broken);
  EXPECT_EQ(testing::XmlLint(xml), "");
  EXPECT_THAT(xml, HasSubstr(Slot("accent1", "0F766E")));
  EXPECT_THAT(xml, HasSubstr(Slot("accent2", "0F766E")));
  EXPECT_THAT(xml, HasSubstr(Slot("dk1", "10231F")));
}

}  // namespace
}  // namespace ks::docs
