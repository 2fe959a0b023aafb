// Counts of the finishers ahead of a named one over a list of results whose top places are blank
// (the medals were shown as pictures, so the file holds no number for them), asked through the
// whole road of a question with no language model: a count set against the named row's place
// would leave the blank rows out, so it is declined, while a list whose places are all written,
// or blank only below the finishers, is still counted by its places.
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

constexpr char kMedalsBlankCsv[] =
    "Rank,Athlete,Country,Time\n"
    ",Ann Vale,Finland,2:22.4\n"
    ",Bo Lind,Netherlands,2:22.7\n"
    ",Cy Park,Netherlands,2:24.5\n"
    "4,Dee Moss,Norway,2:25.2\n"
    "5,Eli Hart,Sweden,2:25.9\n"
    "6,Fay Lund,Finland,2:26.3\n"
    "7,Gus Roe,Norway,2:27.0\n";

constexpr char kAllPlacedCsv[] =
    "Rank,Athlete,Country,Time\n"
    "1,Ann Vale,Finland,2:22.4\n"
    "2,Bo Lind,Netherlands,2:22.7\n"
    "3,Cy Park,Netherlands,2:24.5\n"
    "4,Dee Moss,Norway,2:25.2\n"
    "5,Eli Hart,Sweden,2:25.9\n"
    "6,Fay Lund,Finland,2:26.3\n"
    "7,Gus Roe,Norway,2:27.0\n";

// The last two did not finish and have no place.
constexpr char kUnplacedLastCsv[] =
    "Pos,Driver,Team,Laps\n"
    "1,Ann Vale,Lotus,72\n"
    "2,Bo Lind,BRM,72\n"
    "3,Cy Park,BRM,71\n"
    "4,Dee Moss,Cooper,70\n"
    "5,Eli Hart,Lotus,69\n"
    ",Fay Lund,Cooper,40\n"
    ",Gus Roe,BRM,12\n";

class BlankPlacesTest : public testing::LoadedFilesTest {
 protected:
  BlankPlacesTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(BlankPlacesTest, CountsAheadOnlyWhereTheTopPlacesAreWritten) {
  ExpectFirstCells(user_,
                   {// Rank < 6 would count two finishers, not the five ahead of Fay Lund.
                    {kMedalsBlankCsv, "how many athletes finished before Fay Lund?", ""},
                    {kMedalsBlankCsv, "how many athletes finished ahead of Eli Hart?", ""},
                    {kAllPlacedCsv, "how many athletes finished before Fay Lund?", "5"},
                    {kUnplacedLastCsv, "how many drivers finished before Eli Hart?", "4"}});
}

}  // namespace
}  // namespace ks::answer
