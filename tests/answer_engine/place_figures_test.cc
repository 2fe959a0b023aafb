// Columns of places ("Place", "Pos.", "Finish", "Standing", "Rank") hold where each row stood,
// which no total or unasked average of means anything.

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

// Places with a tie, so that the column is no run of row numbers.
constexpr char kGolfPlacesCsv[] =
    "Place,Player,Country,Money\n"
    "1,Ann Lee,Japan,900\n"
    "2,Bo Kim,Korea,800\n"
    "2,Cy Ito,Japan,700\n"
    "4,Di Park,Korea,600\n"
    "7,Ed Sato,Japan,500\n"
    "9,Fay Wu,China,100\n";

constexpr char kRiderPositionsCsv[] =
    "Pos.,Rider,Country,Points\n"
    "1,Ann Lee,Japan,25\n"
    "2,Bo Kim,Korea,20\n"
    "2,Cy Ito,Japan,20\n"
    "5,Di Park,Korea,11\n"
    "8,Ed Sato,Japan,8\n";

constexpr char kDriverFinishesCsv[] =
    "Finish,Driver,Team,Laps\n"
    "1,Ann Lee,Red,58\n"
    "3,Bo Kim,Blue,58\n"
    "3,Cy Ito,Red,57\n"
    "6,Di Park,Blue,50\n";

class PlaceFiguresTest : public testing::LoadedFilesTest {
 protected:
  PlaceFiguresTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(PlaceFiguresTest, PlacesAreNeverAddedUpNorAveragedUnasked) {
  ExpectHeadlinesHold(
      user_, {
                 // Counts players by country, which a total or average of places does not answer.
                 {kGolfPlacesCsv, "which country had the most players place?", ""},
                 {kGolfPlacesCsv, "total place by country", ""},
                 {kRiderPositionsCsv, "total pos. by country", ""},
                 {kRiderPositionsCsv, "which country had the most riders pos.?", ""},
                 {kDriverFinishesCsv, "total finish by team", ""},
                 {kDriverFinishesCsv, "what is the sum of finish for team red?", ""},
                 // An average said is still read, and other figures still add up.
                 {kGolfPlacesCsv, "what is the average place of japan?", "3.33"},
                 {kDriverFinishesCsv, "total laps by team", "115"},
             });
}

constexpr char kRiderPointsCsv[] =
    "Rider,Team,Points\n"
    "Ann Lee,Red,25\n"
    "Bo Kim,Blue,20\n"
    "Cy Ito,Red,16\n";

// A top N said with a verb of finishing or a noun of places bounds the place column; said bare
// or by a figure it stays a ranking, and with no place column nothing bounds it.
TEST_F(PlaceFiguresTest, CountsTheRowsPlacedInsideOrOutsideATopN) {
  ExpectHeadlinesHold(
      user_, {
                 {kGolfPlacesCsv, "how many players finished in the top 5?", "was 4"},
                 {kGolfPlacesCsv, "how many players placed in the top 3?", "was 3"},
                 {kGolfPlacesCsv, "how many japanese players finished in the top 5?", "was 2"},
                 {kGolfPlacesCsv, "how many players finished outside the top 3?", "was 3"},
                 {kGolfPlacesCsv, "how many top 5 finishes did japan have?", "was 2"},
                 {kRiderPositionsCsv, "how many riders finished in the top 2?", "was 3"},
                 {kDriverFinishesCsv, "how many drivers finished in the top three?", "was 3"},
                 // A bare top N may rank by any figure: which one is not said.
                 {kGolfPlacesCsv, "how many players in the top 5 had money over 500?", ""},
                 {kRiderPointsCsv, "how many riders finished in the top 2?", ""},
                 {kRiderPointsCsv, "top 2 riders by points", "Ann Lee"},
             });
}

}  // namespace
}  // namespace ks::answer
