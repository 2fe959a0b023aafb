#include "answer/heading_asides.h"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

namespace ks::answer {
namespace {

TEST(HeadBeforeAside, TakesTheHeadBeforeOneClosingAside) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"Won\n(PG)", "won"},
      {"Goals Scored\n(GF)", "goals scored"},
      {"Team (Equipo)", "team"},
      {"Revenue\n(Thou.\n PLN)", "revenue"},
      {"  Viewers\n(millions)  ", "viewers"},
      // A unit before an aside that restates the figure in another unit closes the head too.
      {"Land area\nkm\u00B2 (sq mi)", "land area"},
      {"Height m (ft)", "height"},
      {"Population\ndensity\n/km\u00B2 (/sq mi)", "population density"},
      {"Elevation (m)", "elevation"},
      {"Population (2010 census)", "population"},
      // Kept: an aside that is no unit, and a head that is nothing but its unit.
      {"Viewers m (millions)", "viewers m"},
      {"km (mi)", "km"},
      // No aside that ends the heading: a second line without brackets, brackets inside, none.
      {"Draft order\nRound", ""},
      {"Goals (home) scored", ""},
      {"Amount", ""},
      // Brackets the head or the aside holds besides, and a head without a letter.
      {"Sales (net) (EUR)", ""},
      {"Share (of (all))", ""},
      {"+/-\n(Dif.)", ""},
      {"(PG)", ""},
  };
  for (const auto& [heading, head] : cases) {
    EXPECT_EQ(HeadBeforeAside(heading), head) << heading;
  }
}

TEST(WordsBeforeUnitAside, KeepsTheUnitTheCellsLeadWith) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"Height\nft (m)", "height ft"},
      {"Land area\nkm\u00B2 (sq mi)", "land area km\u00B2"},
      // No second unit: the aside is the unit, a year, or no unit at all.
      {"Elevation (m)", ""},
      {"Population (2010 census)", ""},
      {"Viewers m (millions)", ""},
  };
  for (const auto& [heading, words] : cases) {
    EXPECT_EQ(WordsBeforeUnitAside(heading), words) << heading;
  }
}

}  // namespace
}  // namespace ks::answer
