// A noun said in the singular after a bound of one ("more than 1 county") is what the number
// column named for its plural counts (Number of counties), though another column is named by the
// singular itself (Principal county). With two number columns named for the plural, which one
// is meant is not known and the question declines.
#include <gtest/gtest.h>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

constexpr char kPlacesCsv[] =
    "Name of place,Number of counties,Principal county\n"
    "Abbott,1,Scott County\n"
    "Alexander,2,Pulaski County\n"
    "Alpena,2,Boone County\n"
    "Ash Flat,3,Sharp County\n"
    "Avoca,1,Benton County\n";

constexpr char kTwoCountsCsv[] =
    "Name of place,Number of counties,Former counties,Principal county\n"
    "Abbott,1,0,Scott County\n"
    "Alexander,2,1,Pulaski County\n"
    "Alpena,2,3,Boone County\n";

class SingularAfterOneTest : public testing::LoadedFilesTest {
 protected:
  SingularAfterOneTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(SingularAfterOneTest, ASingularAfterABoundOfOneIsWhatTheFigureCounts) {
  ExpectFirstCells(user_, {{kPlacesCsv, "how many places have more than 1 county?", "3"},
                           {kPlacesCsv, "how many places have more than one county?", "3"},
                           {kPlacesCsv, "how many places have at least 1 county?", "5"},
                           {kPlacesCsv, "how many places have exactly one county?", "2"},
                           {kPlacesCsv, "how many places have more than 2 counties?", "1"},
                           // Two figures count counties: which one is meant is not said.
                           {kTwoCountsCsv, "how many places have more than 1 county?", ""}});
}

}  // namespace
}  // namespace ks::answer
