// "The total number of conferences in Calcutta" over a column Place of Conference: the rows are
// the conferences its name is of, so they are counted, never the one place kept. Asked for
// different ones, the count stays the different places, which one place makes 1, and declines.
#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace ks::answer {
namespace {

// Presidents and the place of each one's conference: three in Calcutta, two in Bombay.
constexpr char kConferencePlacesCsv[] =
    "Name of President,Year of Presidency,Place of Conference\n"
    "Womesh Bonnerjee,1885,Bombay\n"
    "Dadabhai Naoroji,1886,Calcutta\n"
    "Badruddin Tyabji,1887,Madras\n"
    "George Yule,1888,Calcutta\n"
    "William Wedderburn,1889,Bombay\n"
    "Pherozeshah Mehta,1890,Calcutta\n";

class RowsOfColumnTailTest : public testing::OneFileTest {
 protected:
  RowsOfColumnTailTest() : OneFileTest(kConferencePlacesCsv, "presidents") {}
};

TEST_F(RowsOfColumnTailTest, NounAfterOfInTheNameCountsTheRows) {
  ExpectHeadlinesHold({
      {"what is the total number of conferences in calcutta?", "3"},
      {"how many conferences in bombay?", "2"},
  });
}

TEST_F(RowsOfColumnTailTest, DifferentOnesAskedDecline) {
  ExpectDeclined("how many different conferences in calcutta?");
}

}  // namespace
}  // namespace ks::answer
