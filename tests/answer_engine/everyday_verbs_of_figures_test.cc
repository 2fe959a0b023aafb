// Everyday words around a figure asked through the whole road of a question with no language
// model: the verb of how an extreme came about ("the highest latitude reached by the red knot",
// "the lowest life expectancy ever recorded"), the people a figure named by a verb counts ("which
// show was watched by the most people"), a word for one row before its identifier ("magnitude
// of event ev-1042"), and a common slip of typing ("accross").
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

constexpr char kSightingsCsv[] =
    "bird,day,lat,lon\n"
    "Red Knot,2021-04-01,-12.5,-38.2\n"
    "Red Knot,2021-04-08,3.25,-44.1\n"
    "Red Knot,2021-04-15,21.75,-60.3\n"
    "Red Knot,2021-04-22,39.5,-74.9\n"
    "Whimbrel,2021-04-01,-2.1,-50.2\n"
    "Whimbrel,2021-04-08,10.4,-61.7\n"
    "Whimbrel,2021-04-15,28.9,-80.4\n"
    "Whimbrel,2021-04-22,33.2,-79.1\n";

class SightingsTest : public testing::OneFileTest {
 protected:
  SightingsTest() : OneFileTest(kSightingsCsv, "sightings") {}
};

TEST_F(SightingsTest, ExtremeReachedIsTheExtremeCell) {
  ExpectHeadlinesHold({
      {"what was the highest latitude reached by the red knot?", "39.50"},
      {"what was the northernmost latitude reached by whimbrel", "33.20"},
      {"lowest latitude ever recorded for whimbrel", "-2.10"},
  });
}

constexpr char kLifeSpansCsv[] =
    "country,year,life_expectancy,readings\n"
    "Avalon,2000,71.5,3\n"
    "Avalon,2005,73.0,4\n"
    "Brenmark,2000,64.25,2\n"
    "Brenmark,2005,66.0,9\n"
    "Corvia,2000,69.0,5\n"
    "Corvia,2005,70.5,6\n";

class LifeSpansTest : public testing::OneFileTest {
 protected:
  LifeSpansTest() : OneFileTest(kLifeSpansCsv, "life_spans") {}
};

TEST_F(LifeSpansTest, ExtremeEverRecordedNamesItsRow) {
  ExpectHeadlinesHold({
      {"lowest life expectancy ever recorded - which country", "Brenmark"},
      {"which country had the highest life expectancy ever recorded?", "Avalon"},
      {"average life expectancy accross countries in 2005", "69.83"},
  });
}

TEST_F(LifeSpansTest, EverRecordedOfATotalOverGroupsDeclines) {
  // Each country's readings added up are no single reading ever recorded.
  ExpectDeclined("most readings ever recorded - which country");
}

constexpr char kShowsCsv[] =
    "show,channel,watched,rating\n"
    "Harbour Lights,One,1250,7.1\n"
    "Night Desk,Two,3400,6.4\n"
    "Salt Roads,One,2100,8.2\n"
    "The Long Field,Three,880,7.7\n";

class ShowsWatchedTest : public testing::OneFileTest {
 protected:
  ShowsWatchedTest() : OneFileTest(kShowsCsv, "shows") {}
};

TEST_F(ShowsWatchedTest, PeopleAfterTheVerbOfAFigureAreWhatItCounts) {
  ExpectHeadlinesHold({
      {"which show was watched by the most people?", "Night Desk"},
      {"which show was watched by the fewest viewers?", "The Long Field"},
  });
  // Critics are no people the figure is known to count.
  ExpectDeclined("which show was watched by the most critics?");
}

constexpr char kTremorsCsv[] =
    "id,kind,magnitude,depth\n"
    "ev-1040,quake,2.1,10.5\n"
    "ev-1041,blast,1.4,0.2\n"
    "ev-1042,quake,4.6,33.0\n"
    "ev-1043,quake,3.3,12.75\n";

class TremorsTest : public testing::OneFileTest {
 protected:
  TremorsTest() : OneFileTest(kTremorsCsv, "tremors") {}
};

TEST_F(TremorsTest, RowWordBeforeAnIdentifierNamesThatRow) {
  ExpectHeadlinesHold({
      {"magnitude of event ev-1042", "4.60"},
      {"what was the depth of the record ev-1043?", "12.75"},
  });
  // Many rows are quakes: "event" there may name a column, and stays unread.
  ExpectDeclined("magnitude of event quake");
}

}  // namespace
}  // namespace ks::answer
