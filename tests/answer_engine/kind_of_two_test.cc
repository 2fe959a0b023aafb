// Two rows named by their cells and set against each other on a figure, asked through the whole
// road of a question with no language model, with a noun after "which" that names nothing of
// the file: it only says what kind of thing the two are ("which song had more sales, A or B"
// over a column of titles, "what tune ..."), and the row with the higher figure is named.
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

constexpr char kTracksCsv[] =
    "#,Title,Album,Sales\n"
    "1,Paper Boats,Low,1200\n"
    "2,Low Tide,Low,4800\n"
    "3,North Road,High,900\n"
    "4,Ember,High,3100\n";

class KindOfTwoTest : public testing::LoadedFilesTest {
 protected:
  KindOfTwoTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(KindOfTwoTest, NounOfWhatTheTwoAreIsTaken) {
  ExpectFirstCells(
      user_, {
                 {kTracksCsv, "which song had more sales, paper boats or low tide?", "Low Tide"},
                 {kTracksCsv, "which track had fewer sales, ember or north road?", "North Road"},
                 {kTracksCsv, "what tune had more sales, ember or paper boats?", "Ember"},
                 {kTracksCsv, "which had more sales, ember or paper boats?", "Ember"},
             });
}

}  // namespace
}  // namespace ks::answer
