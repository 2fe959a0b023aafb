// Figures followed by a bracket of one number, asked through the whole road of a question with no
// language model: the leading number is the figure where every cell restates it at one rate
// ("947 (289)" under "Height ft (m)"), while pairs at no one rate ("11.17 (83)": goals and
// behinds, then points) are not read as figures at all. Seconds with the wind in brackets
// ("12.21 (+0.7)") are times only to the speed words.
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

// Sprint times with the wind after each, listed by date rather than by time.
constexpr char kHurdlesCsv[] =
    "Time,Athlete,Country,Date\n"
    "12.33 (\u22120.3),Ann Vale,Canada,2000\n"
    "12.21 (+0.7),Bo Lind,Sweden,1988\n"
    "12.45 (+1.3),Cy Park,Korea,1991\n"
    "12.28 (-0.2),Dee Moss,Ghana,2011\n"
    "12.37 (+1.5),Eve Stroud,Peru,2004\n";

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

// Seconds with a bracket of the wind after each are the times the speed words rank, while
// "best" and "worst" may be of the wind too and a bound said as a number stays unread.
TEST_F(BracketedFiguresTest, SpeedWordsRankSecondsWithTheWindInBrackets) {
  ExpectFirstCells(user_, {{kHurdlesCsv, "how long did the fastest athlete take?", "12.21"},
                           {kHurdlesCsv, "what was the slowest time?", "12.45"},
                           {kHurdlesCsv, "which athlete had the fastest time?", "Bo Lind"},
                           {kHurdlesCsv, "who was the fastest?", "Bo Lind"},
                           {kHurdlesCsv, "who was the slowest athlete?", "Cy Park"},
                           {kHurdlesCsv, "which country had the slowest athlete?", "Korea"},
                           {kHurdlesCsv, "what was the best time?", ""},
                           {kHurdlesCsv, "how many athletes ran faster than 12.3?", ""}});
}

}  // namespace
}  // namespace ks::answer
