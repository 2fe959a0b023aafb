// A text column asked of the rows that a named value and an exact figure pick together, where
// neither alone names one row: "which single has a position of 11 on the black singles chart"
// shows the one single those rows hold, and declines where they hold two, or none.
#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace ks::answer {
namespace {

// Each single stands on two charts, and each chart on several rows; 13 on Pop Singles is held
// by two singles.
constexpr const char* kChartsCsv =
    "Year,Single,Chart,Position\n"
    "1975,Sun Goddess,Black Singles,20\n"
    "1975,Sun Goddess,Pop Singles,44\n"
    "1976,Can't Hide Love,Black Singles,11\n"
    "1976,Can't Hide Love,Pop Singles,39\n"
    "1977,Serpentine Fire,Black Singles,1\n"
    "1977,Serpentine Fire,Pop Singles,13\n"
    "1978,Fantasy,Black Singles,12\n"
    "1978,Fantasy,Pop Singles,13\n"
    "1979,Boogie Wonderland,Black Singles,2\n"
    "1979,Boogie Wonderland,Pop Singles,6\n";

class FigureAndValueRowsTest : public testing::OneFileTest {
 protected:
  FigureAndValueRowsTest() : OneFileTest(kChartsCsv, "singles") {}
};

TEST_F(FigureAndValueRowsTest, TheRowsPickedTogetherShowTheirOneCell) {
  ExpectHeadlinesHold({
      {"which single has a position of 11 on the black singles chart?", "Can't Hide Love"},
      {"which single is under the chart of black singles and has a position of 11?",
       "Can't Hide Love"},
      {"which single has a position of 6 on the pop singles chart?", "Boogie Wonderland"},
  });
}

TEST_F(FigureAndValueRowsTest, RowsHoldingTwoCellsOrNoneDecline) {
  ExpectDeclined("which single has a position of 13 on the pop singles chart?");
  ExpectDeclined("which single has a position of 50 on the pop singles chart?");
}

}  // namespace
}  // namespace ks::answer
