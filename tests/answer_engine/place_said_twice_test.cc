// One place among the rows said twice over ("the last year listed at the bottom of the chart"):
// the two phrases agree, so the row at that place in the file is asked for, even of a column of
// years; phrases that name two places ask for two rows and are declined.
#include <gtest/gtest.h>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

constexpr char kWinnersInOrderCsv[] =
    "Year,Winner,Club\n"
    "1985,Ann Vale,Sale\n"
    "1988,Bo Lind,Moe\n"
    "1990,Cy Park,Maffra\n"
    "1995,Dee Moss,Yallourn\n";

// The bottom row is not the latest year: which of the two is meant is not sure.
constexpr char kWinnersOutOfOrderCsv[] =
    "Year,Winner,Club\n"
    "1990,Ann Vale,Sale\n"
    "1985,Bo Lind,Moe\n"
    "1995,Cy Park,Maffra\n"
    "1988,Dee Moss,Yallourn\n";

class PlaceSaidTwiceTest : public testing::LoadedFilesTest {
 protected:
  PlaceSaidTwiceTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(PlaceSaidTwiceTest, TwoPhrasesOfOnePlaceAskForTheRowThere) {
  ExpectFirstCells(
      user_,
      {{kWinnersInOrderCsv, "what is the last year listed at the bottom of the chart?", "1995"},
       {kWinnersInOrderCsv, "what is the first year listed at the top of the list?", "1985"},
       {kWinnersOutOfOrderCsv, "what is the last year listed at the bottom of the chart?", ""},
       // The first row listed is not the one at the bottom.
       {kWinnersInOrderCsv, "what is the first year listed at the bottom of the chart?", ""}});
}

}  // namespace
}  // namespace ks::answer
