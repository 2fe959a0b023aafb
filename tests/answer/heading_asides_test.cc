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

}  // namespace
}  // namespace ks::answer
