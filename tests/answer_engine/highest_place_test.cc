// "Who has the highest world rank" over a list of players by their rank: a place counted from the
// top stands highest at its smallest number, so the highest is the one ranked 3rd and the lowest
// the one ranked 40th, for one row each and for groups of rows alike.
#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace ks::answer {
namespace {

constexpr char kRanksCsv[] =
    "Name,Country,World rank\n"
    "Alba Ruiz,Spain,12\n"
    "Bo Chen,China,3\n"
    "Cy Dube,Kenya,40\n"
    "Dee Lowe,Spain,25\n";

class HighestPlaceTest : public testing::LoadedFilesTest {
 protected:
  HighestPlaceTest() : admin_(AddUser("ada", "admin")) {}

  store::User admin_;
};

TEST_F(HighestPlaceTest, TheHighestPlaceIsTheSmallestNumber) {
  ExpectFirstCells(admin_, {{kRanksCsv, "who has the highest world rank?", "Bo Chen"},
                            {kRanksCsv, "who has the lowest world rank?", "Cy Dube"},
                            {kRanksCsv, "which country has the highest world rank?", "China"},
                            {kRanksCsv, "which country has the lowest world rank?", "Kenya"}});
}

}  // namespace
}  // namespace ks::answer
