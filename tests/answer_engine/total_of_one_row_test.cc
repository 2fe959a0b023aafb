// "The total weight of the M1899 Constable Carbine": a total asked of one row is its own figure,
// shown as the cell it is kept in ("3.614 kg / 8.03 lb"). Of several rows, or of a column whose
// cells list several figures, the cell is no total and the question still declines.
#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace ks::answer {
namespace {

// Rifles with their lengths and weights kept as text in two units.
constexpr char kRiflesCsv[] =
    "Nation,Model,Length,Weight\n"
    "Denmark,Rifle 1889,1328 mm / 52.28 in,4.275 kg / 9.5 lb\n"
    "USA,M1892 Rifle,1244.6 mm / 49 in,4.221 kg / 9.38 lb\n"
    "USA,M1899 Constable Carbine,1046.5 mm / 41.2 in,3.614 kg / 8.03 lb\n"
    "Norway,Krag Carbine,1016 mm / 40 in,3.4 kg / 7.5 lb\n";

class TotalOfOneRowTest : public testing::OneFileTest {
 protected:
  TotalOfOneRowTest() : OneFileTest(kRiflesCsv, "rifles") {}
};

TEST_F(TotalOfOneRowTest, TotalOfOneRowIsItsCell) {
  ExpectHeadlinesHold({
      {"what is the total weight of the m1899 constable carbine?", "3.614 kg / 8.03 lb"},
      {"what is the total length of the krag carbine?", "1016 mm / 40 in"},
  });
}

TEST_F(TotalOfOneRowTest, TotalOfSeveralRowsDeclines) {
  ExpectDeclined("what is the total weight of the usa rifles?");
}

// Shows and the episodes each was on, one show on two of them.
constexpr char kShowEpisodesCsv[] =
    "Year,Show,Episodes\n"
    "2002,A Trio Delights,03\n"
    "2004,The Super Trio Continues,07\n"
    "2007,Foodie 2 Shoes,\"19, 20\"\n";

class TotalOfListedCellsTest : public testing::OneFileTest {
 protected:
  TotalOfListedCellsTest() : OneFileTest(kShowEpisodesCsv, "shows") {}
};

TEST_F(TotalOfListedCellsTest, CellsListingSeveralFiguresDecline) {
  ExpectDeclined("what is the total episodes of foodie 2 shoes?");
}

}  // namespace
}  // namespace ks::answer
