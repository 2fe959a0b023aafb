// The date of a compass extreme asked through the whole road of a question with no language
// model: "on which date did the red knot reach its farthest south point?" is the date of the red
// knot's row of the smallest latitude, as "on which date was the red knot at its lowest latitude?"
// is; east and west read the longitude the same way.
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

constexpr char kTrackCsv[] =
    "bird,day,date,lon,lat\n"
    "Red Knot,1,2021-04-01,-38.2,-12.5\n"
    "Red Knot,2,2021-04-08,-44.1,-20.25\n"
    "Red Knot,3,2021-04-15,-60.3,21.75\n"
    "Red Knot,4,2021-04-22,-74.9,39.5\n"
    "Whimbrel,1,2021-04-01,-50.2,-2.1\n"
    "Whimbrel,2,2021-04-08,-61.7,10.4\n"
    "Whimbrel,3,2021-04-15,-80.4,28.9\n"
    "Whimbrel,4,2021-04-22,-79.1,33.2\n";

class CompassDatesTest : public testing::OneFileTest {
 protected:
  CompassDatesTest() : OneFileTest(kTrackCsv, "track") {}
};

TEST_F(CompassDatesTest, DateOfACompassExtremeIsTheDateOfItsRow) {
  ExpectHeadlinesHold({
      {"on which date was the whimbrel at its lowest latitude?", "1 Apr 2021"},
      {"on which date did the red knot reach its farthest south point?", "8 Apr 2021"},
      {"on which date did the whimbrel reach its northernmost point?", "22 Apr 2021"},
      {"on what date was the whimbrel furthest west?", "15 Apr 2021"},
      {"when did the red knot reach its easternmost point?", "1 Apr 2021"},
  });
}

TEST_F(CompassDatesTest, TwoDirectionsDecline) {
  // Furthest north and furthest west are two rows, not one date.
  ExpectDeclined("on which date was the whimbrel furthest north and west?");
}

}  // namespace
}  // namespace ks::answer
namespace ks::answer {}
