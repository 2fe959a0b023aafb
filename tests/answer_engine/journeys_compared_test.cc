// Two journeys of a table of flights set against each other, asked through the whole road with
// no language model: where they share one end ("JFK to LAX or JFK to SFO"), the two other ends
// are ranked by the flights added up; a second journey whose start follows the first's end ("JFK
// to LAX or SFO to LAX") starts there, and is never read as a third destination. Two journeys
// that share no end are declined.
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

// Each route once, with its flights; SFO to LAX has more than JFK to LAX, JFK to SFO fewer.
constexpr char kFlightRoutesCsv[] =
    "origin,destination,flights\n"
    "JFK,LAX,800\n"
    "JFK,SFO,650\n"
    "JFK,ORD,300\n"
    "SFO,LAX,900\n"
    "SFO,JFK,640\n"
    "ORD,LAX,200\n"
    "LAX,JFK,790\n"
    "ORD,SFO,100\n";

class JourneysComparedTest : public testing::LoadedFilesTest {
 protected:
  JourneysComparedTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(JourneysComparedTest, RanksTheEndsNotShared) {
  ExpectFirstCells(
      user_,
      {
          {kFlightRoutesCsv, "more flights JFK to LAX or JFK to SFO?", "LAX"},
          {kFlightRoutesCsv, "more flights JFK to LAX or SFO to LAX?", "SFO"},
          {kFlightRoutesCsv, "were there more flights from ORD to LAX or from SFO to LAX", "SFO"},
          {kFlightRoutesCsv, "fewer flights from JFK to LAX or from JFK to ORD?", "ORD"},
      });
}

TEST_F(JourneysComparedTest, DeclinesJourneysThatShareNoEnd) {
  ExpectFirstCells(user_, {
                              {kFlightRoutesCsv, "more flights JFK to LAX or SFO to ORD?", ""},
                              {kFlightRoutesCsv, "more flights JFK to LAX or LAX to JFK?", ""},
                              {kFlightRoutesCsv, "more flights JFK to LAX or JFK to LAX?", ""},
                          });
}

}  // namespace
}  // namespace ks::answer
