// Two cells of one column offered as options where one of them is a word read otherwise
// ("day" of "by day", a period word), asked through the whole road of a question with no
// language model: the options are the cells Day and Night set against each other.
#include <gtest/gtest.h>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

// Strikes at night cost 900 in all, by day 300.
constexpr char kStrikesCsv[] =
    "Flight Date,Airport,Time of Day,Total Cost\n"
    "1990-01-11,ORD,Day,100\n"
    "1990-01-12,ORD,Night,400\n"
    "1990-01-13,JFK,Day,200\n"
    "1990-01-14,JFK,Night,500\n"
    "1990-01-15,JFK,Dusk,50\n";

class CellOptionsTest : public testing::OneFileTest {
 protected:
  CellOptionsTest() : OneFileTest(kStrikesCsv, "strikes") {}
};

TEST_F(CellOptionsTest, AWordReadOtherwiseIsACellBesideTheOtherOption) {
  ExpectHeadlinesHold({
      {"did strikes by day or by night cost more in total?", "Night"},
      {"did day or night strikes cost more in total?", "Night"},
      {"did strikes at night or during the day cost less in total?", "Day"},
  });
  // "noon" is no cell: the options are not two of Time of Day.
  ExpectDeclined("did strikes by day or by noon cost more in total?");
}

}  // namespace
}  // namespace ks::answer
