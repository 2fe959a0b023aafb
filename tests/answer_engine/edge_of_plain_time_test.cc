// "When was the last win" over rows dated only by words of time the loader keeps as text: days
// of a season without their year ("Sep 17") or seasons ("1984/85"). No date orders the rows, so
// the time asked is the one of the edge row among those picked, in the order the file lists
// them; a year asked of days that hold none is declined.
#include <gtest/gtest.h>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

constexpr char kSeasonGamesCsv[] =
    "Date,Opponent,Score,Result\n"
    "Sep 3,Hawks,21-14,W\n"
    "Sep 10,Kites,10-17,L\n"
    "Sep 17,Crows,28-3,W\n"
    "Sep 24,Lions,7-7,T\n";

constexpr char kClubSeasonsCsv[] =
    "Season,Tier,Division,Place\n"
    "1981/82,4,Third,17th\n"
    "1982/83,5,Regional,3rd\n"
    "1983/84,4,Third,1st\n"
    "1984/85,3,Second,2nd\n"
    "1985/86,3,Second,1st\n"
    "1986/87,2,Premier,9th\n";

class EdgeOfPlainTimeTest : public testing::LoadedFilesTest {
 protected:
  EdgeOfPlainTimeTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(EdgeOfPlainTimeTest, WhenOfTheFirstOrLastRowPickedIsItsTimeInTheFilesOrder) {
  ExpectFirstCells(user_,
                   {{kSeasonGamesCsv, "when was the last win?", "Sep 17"},
                    {kSeasonGamesCsv, "when was the first loss?", "Sep 10"},
                    {kSeasonGamesCsv, "when was their last game?", "Sep 24"},
                    {kSeasonGamesCsv, "when was the last game against crows?", "Sep 17"},
                    {kClubSeasonsCsv, "when was the first time they were in tier 4?", "1981/82"},
                    // Days of no year hold no year to give.
                    {kSeasonGamesCsv, "in what year was the last win?", ""}});
}

}  // namespace
}  // namespace ks::answer
