// One row's figure asked by the rows' noun in the singular, where the conditions keep several
// rows: "the distance of the flight from HNL to SFO" is the one distance those flights share, and
// "the delay of the flight" over flights of several delays declines rather than adding them up.
#include <gtest/gtest.h>

#include <string>

#include "engine_fixture.h"

namespace ks::answer {
namespace {

// A route flown three times with three delays and one distance, and a route flown once.
std::string FlightsCsv() {
  return "date,delay,distance,origin,destination\n"
         "2001/01/01 01:10,95,2399,HNL,SFO\n"
         "2001/01/02 00:27,24,2399,HNL,SFO\n"
         "2001/01/21 13:31,-11,2399,HNL,SFO\n"
         "2001/01/01 06:55,-19,1797,LAX,BNA\n"
         "2001/01/01 07:00,3,933,SAN,PDX\n";
}

class FigureOfTheRowTest : public testing::OneFileTest {
 protected:
  FigureOfTheRowTest() : OneFileTest(FlightsCsv(), "flights") {}
};

TEST_F(FigureOfTheRowTest, OneRowsFigureIsTheOneValueItsRowsShare) {
  ExpectHeadlinesHold({
      {"what was the distance of the flight from HNL to SFO?", "Distance: 2399"},
      {"what was the delay of the flight from LAX to BNA?", "-19"},
      {"what was the delay of the flight from HNL to SFO?", "declined"},
      {"what was the total delay of the flights from HNL to SFO?", "108"},
  });
}

}  // namespace
}  // namespace ks::answer
