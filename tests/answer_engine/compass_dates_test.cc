// The date of a compass extreme asked through the whole road of a question with no language
// model: "on which date did the red knot reach its farthest south point?" is the date of the red
// knot's row of the smallest latitude, as "on which date was the red knot at its lowest latitude?"
// is; east and west read the longitude the same way. "Where" with a coordinate named after it
// shows that coordinate of the one row picked.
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
    "Whimbrel,4,2021-04-22,-79.1,33.2\n"
    "Dunlin,1,2021-04-01,-40.5,-10.5\n"
    "Dunlin,1,2021-04-01,-41.5,-11.5\n";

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

// "Where" of a bird on a day is its position, two coordinates: the one named after it is shown,
// and with none named the question is declined.
TEST_F(CompassDatesTest, WhereWithACoordinateNamedShowsThatCoordinate) {
  ExpectHeadlinesHold({
      {"where was the red knot on 2021-04-08? latitude please", "-20.25"},
      {"where was the whimbrel on 2021-04-15? longitude", "-80.4"},
  });
  ExpectDeclined("where was the red knot on 2021-04-08?");
  // Two positions of one day are no one latitude.
  ExpectDeclined("where was the dunlin on 2021-04-01? latitude please");
}

}  // namespace
}  // namespace ks::answer
namespace ks::answer {}
