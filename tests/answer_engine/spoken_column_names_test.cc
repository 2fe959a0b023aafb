// Columns of business files called the way people do not say them, asked through the whole road
// of a question with no language model: a running "id" that is each record's key ("the name of
// id 4"), and a figure whose name holds a span word before its unit ("habitat_yearround_pct" is
// the habitat percentage, "rainfall_annual_mm" the rainfall).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

// The keys run 1 to 5, as a database export numbers its records.
constexpr char kClassesCsv[] =
    "id,name,size\n"
    "1,flare,\n"
    "2,analytics,\n"
    "3,AgglomerativeCluster,3938\n"
    "4,CommunityStructure,3812\n"
    "5,MergeEdge,743\n";

constexpr char kHabitatCsv[] =
    "common_name,county,habitat_yearround_pct\n"
    "Robin,A,0.25\n"
    "Robin,B,0.75\n"
    "Deer,A,0.5\n"
    "Deer,B,0.95\n";

// Two figures kept over different spans: the name without its span word names neither.
constexpr char kRainfallCsv[] =
    "station,rainfall_annual_mm,rainfall_monthly_mm\n"
    "North,800,70\n"
    "South,600,50\n";

class SpokenColumnNamesTest : public testing::LoadedFilesTest {
 protected:
  SpokenColumnNamesTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(SpokenColumnNamesTest, ReadsTheNamesPeopleSay) {
  const std::vector<FirstCellCase> cases = {
      {kClassesCsv, "what is the id of MergeEdge?", "5"},
      {kClassesCsv, "what is the size of id 4?", "3812"},
      {kClassesCsv, "what is the name of id 3?", "AgglomerativeCluster"},
      {kClassesCsv, "how many rows are there?", "5"},
      {kHabitatCsv, "what is the average habitat percentage for the robin?", "0.5"},
      {kHabitatCsv, "how many rows have a habitat percentage above 0.6?", "2"},
      {kHabitatCsv, "what is the highest habitat percent?", "0.95"},
      // The bare noun may name other things than the share; the unit marks the figure.
      {kHabitatCsv, "what is the median habitat?", ""},
      {kRainfallCsv, "what is the average rainfall in mm?", ""},
  };
  ExpectFirstCells(user_, cases);
}

}  // namespace
}  // namespace ks::answer
