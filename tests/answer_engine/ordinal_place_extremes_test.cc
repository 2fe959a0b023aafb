// "What was the lowest place the team finished" over seasons whose places are written as
// ordinals: the place of largest leading number, shown as its cell is written ("10th" below
// "9th", a note after it kept, "—" left out rather than read as 0). A column whose cells mix
// ordinals with another shape, whose leading number is unsure, declines.
#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace ks::answer {
namespace {

// No season at first place; a season not yet played holds "—".
constexpr char kSeasonsCsv[] =
    "Season,Division,Place\n"
    "2001/02,3a,4th\n"
    "2002/03,2aB,10th\n"
    "2003/04,3a,9th (sf)\n"
    "2004/05,3a,2nd\n"
    "2005/06,3a,3rd\n"
    "2006/07,2aB,—\n";

constexpr char kMixedCsv[] =
    "Season,Division,Place\n"
    "2001/02,3a,4th\n"
    "2002/03,2aB,10th\n"
    "2003/04,3a,3rd-4th\n"
    "2004/05,3a,2nd\n";

class OrdinalPlaceExtremesTest : public testing::LoadedFilesTest {
 protected:
  OrdinalPlaceExtremesTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(OrdinalPlaceExtremesTest, PlacesRankByTheirLeadingNumber) {
  ExpectFirstCells(user_, {{kSeasonsCsv, "what was the lowest place?", "10th"},
                           {kSeasonsCsv, "what was the worst place the team finished?", "10th"},
                           {kSeasonsCsv, "what was the best place?", "2nd"},
                           {kSeasonsCsv, "what was the lowest place in division 3a?", "9th (sf)"},
                           {kMixedCsv, "what was the lowest place?", ""},
                           {kMixedCsv, "what was the best place?", ""}});
}

}  // namespace
}  // namespace ks::answer
