// A count of things a number column already counts row by row, asked through the whole road of
// a question with no language model: the column is added up, never the rows counted, and where
// the column may count them but cannot be added up the question declines. The rows themselves
// are still counted where they are what is asked.
#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace ks::answer {
namespace {

// One row to each season of a contest; 51 contestants over the four.
constexpr char kSeasonsCsv[] =
    "Season,Premiere date,Winner,Number of Contestants,Number of Concerts\n"
    "S1,\"June 21, 2004\",Vit,12,9\n"
    "S2,\"July 18, 2005\",Aof,12,12\n"
    "S3,\"July 3, 2006\",Tui,13,10\n"
    "S4,\"June 18, 2007\",Nat,14,13\n";

// One row to each country, its grandmasters counted under a short heading.
constexpr char kFederationsCsv[] =
    "Country,Zone,#GM,#FIDE\n"
    "Albania,1.5a,1,45\n"
    "Argentina,2.5,12,1265\n"
    "Armenia,1.5b,20,255\n"
    "Australia,3.6,2,468\n"
    "Austria,1.2,3,720\n";

// A count with a note in one cell: the figures cannot be added up as written.
constexpr char kNotedSeasonsCsv[] =
    "Season,Winner,Number of Contestants\n"
    "S1,Vit,12\n"
    "S2,Aof,12 (20)\n"
    "S3,Tui,13\n"
    "S4,Nat,14\n";

class SeasonsCountTest : public testing::OneFileTest {
 protected:
  SeasonsCountTest() : OneFileTest(kSeasonsCsv, "seasons") {}
};

TEST_F(SeasonsCountTest, AddsUpTheColumnCountingTheNoun) {
  ExpectHeadlinesHold({
      {"how many contestants were there?", "51"},
      {"how many concerts were there?", "44"},
      // The seasons are the rows.
      {"how many seasons were there?", "4"},
  });
}

class FederationsCountTest : public testing::OneFileTest {
 protected:
  FederationsCountTest() : OneFileTest(kFederationsCsv, "federations") {}
};

TEST_F(FederationsCountTest, DeclinesANounAShortCountHeadingMayName) {
  ExpectDeclined("how many grandmasters are there?");
  ExpectHeadlinesHold({{"how many countries are there?", "5"}});
}

class NotedSeasonsCountTest : public testing::OneFileTest {
 protected:
  NotedSeasonsCountTest() : OneFileTest(kNotedSeasonsCsv, "seasons") {}
};

TEST_F(NotedSeasonsCountTest, DeclinesACountColumnNotAllWholeNumbers) {
  ExpectDeclined("how many contestants were there?");
  ExpectHeadlinesHold({{"how many seasons were there?", "4"}});
}

}  // namespace
}  // namespace ks::answer
