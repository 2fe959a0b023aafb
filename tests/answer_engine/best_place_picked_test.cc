// "Which driver with the Deidt constructor has the highest position" over a results table: the
// best place among the rows a condition picks is theirs only where every row holds a place
// starting at 1, so none was left blank for a medal shown otherwise; two rows sharing that best
// place are declined.
#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace ks::answer {
namespace {

constexpr char kGridCsv[] =
    "Pos,No,Driver,Constructor\n"
    "1,98,Walt Hale,Kurtis\n"
    "2,28,Fred Amos,Kurtis\n"
    "3,31,Mauri Ross,Deidt\n"
    "4,5,Gus Connor,Lesovsky\n"
    "5,14,Tony Baker,Deidt\n";

// Two Deidt drivers share 3rd place.
constexpr char kSharedCsv[] =
    "Pos,No,Driver,Constructor\n"
    "1,98,Walt Hale,Kurtis\n"
    "3,31,Mauri Ross,Deidt\n"
    "3,14,Tony Baker,Deidt\n"
    "4,5,Gus Connor,Lesovsky\n";

// The first three of the results hold no number, their medals shown in a picture.
constexpr char kMedalBlanksCsv[] =
    "Pos,No,Driver,Constructor\n"
    ",98,Walt Hale,Kurtis\n"
    ",31,Mauri Ross,Deidt\n"
    ",28,Fred Amos,Kurtis\n"
    "4,14,Tony Baker,Deidt\n"
    "5,5,Gus Connor,Lesovsky\n";

class BestPlacePickedTest : public testing::LoadedFilesTest {
 protected:
  BestPlacePickedTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(BestPlacePickedTest, BestPlaceAmongPickedRowsWhenEveryRowIsPlaced) {
  const char* question = "which driver with the deidt constructor has the highest position?";
  ExpectFirstCells(user_, {{kGridCsv, question, "Mauri Ross"},
                           {kGridCsv, "who was the highest placed kurtis driver?", "Walt Hale"},
                           {kSharedCsv, question, ""},
                           {kMedalBlanksCsv, question, ""}});
}

}  // namespace
}  // namespace ks::answer
