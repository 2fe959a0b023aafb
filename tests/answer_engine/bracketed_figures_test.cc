// Figures followed by a bracket of one number, asked through the whole road of a question with no
// language model: the leading number is the figure where every cell restates it at one rate
// ("947 (289)" under "Height ft (m)"), while pairs at no one rate ("11.17 (83)": goals and
// behinds, then points) are not read as figures at all.
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

constexpr char kTowersCsv[] =
    "Building,\"Height\nft (m)\",Floors\n"
    "Alder Tower,947 (289),60\n"
    "Birch Plaza,723 (220),44\n"
    "Cedar House,\"658\n(201)\",41\n"
    "Dale Centre,529 (161),38\n";

constexpr char kScoresCsv[] =
    "Round,Opponent,Score\n"
    "1,Hawks,11.17 (83)\n"
    "2,Kites,11.10 (76)\n"
    "3,Crows,10.14 (74)\n"
    "4,Swans,13.16 (94)\n"
    "5,Lions,14.9 (93)\n";

// Points that fall as penalties rise are a second figure, not the first restated.
constexpr char kPenaltiesCsv[] =
    "Athlete,\"Riding\nPenalties (pts)\",Nation\n"
    "Ann Vale,168 (1032),GBR\n"
    "Bo Lind,112 (1088),SWE\n"
    "Cy Park,84 (1116),KOR\n"
    "Dee Moss,140 (1060),USA\n";

class BracketedFiguresTest : public testing::LoadedFilesTest {
 protected:
  BracketedFiguresTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(BracketedFiguresTest, TheLeadingNumberIsTheFigureOnlyWhereTheBracketRestatesIt) {
  ExpectFirstCells(
      user_, {{kTowersCsv, "how many buildings are taller than 700 feet?", "2"},
              {kTowersCsv, "which building is the tallest?", "Alder Tower"},
              // Read as decimals, 14.9 (93 points) would rank above 13.16 (94): no figure is read.
              {kScoresCsv, "which opponent had the highest score?", ""},
              {kPenaltiesCsv, "who had the most riding pts?", ""}});
}

}  // namespace
}  // namespace ks::answer
