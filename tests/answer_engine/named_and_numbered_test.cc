// Things a file both numbers and names, counted through the whole road of a question with no
// language model: where the number and the name tell apart different counts of things (trains
// sharing the name "Stopping"), "how many trains" declines rather than count the names; where
// they agree, or no number sits beside the name, the count still reads.
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

// Eight trains by number, three names among them.
constexpr char kTrainsCsv[] =
    "Train No:,Origin,Destination,Train Name\n"
    "41201,Northgate,Ashby,Stopping\n"
    "41305,Northgate,Birchfield,Fast Stopping\n"
    "41207,Northgate,Colton,Stopping\n"
    "41209/41211,Northgate,Dunmore,Stopping\n"
    "41213,Northgate,Elmstead,Stopping\n"
    "41215,Northgate,Fairholme,Stopping\n"
    "41217,Northgate,Glenrock,Stopping\n"
    "52101,Northgate,Hartwell,Railcar\n";

// Four ships, each with a number and a name of its own.
constexpr char kShipsCsv[] =
    "Ship No,Ship Name,Port\n"
    "S1,Ajax,Leith\n"
    "S2,Brave,Leith\n"
    "S3,Comet,Hull\n"
    "S4,Dart,Hull\n";

class NumberedTrainsTest : public testing::OneFileTest {
 protected:
  NumberedTrainsTest() : OneFileTest(kTrainsCsv, "departures") {}
};

TEST_F(NumberedTrainsTest, DeclinesACountOfNamesTheNumbersDisagreeWith) {
  for (const std::string question :
       {"how many trains are there?", "what is the number of trains?"}) {
    SCOPED_TRACE(question);
    EXPECT_EQ(Headline(question), "declined");
  }
}

TEST_F(NumberedTrainsTest, StillCountsTheNamesAskedAsNames) {
  const std::string headline = Headline("how many different train names are there?");
  EXPECT_NE(headline.find("3"), std::string::npos) << headline;
}

class NumberedShipsTest : public testing::OneFileTest {
 protected:
  NumberedShipsTest() : OneFileTest(kShipsCsv, "fleet") {}
};

TEST_F(NumberedShipsTest, CountsWhereNumberAndNameAgree) {
  const std::string headline = Headline("how many ships are there?");
  EXPECT_NE(headline.find("4"), std::string::npos) << headline;
}

}  // namespace
}  // namespace ks::answer
