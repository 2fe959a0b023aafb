// Rows kept by a word held inside their names ("how many kings were named George" over George I
// and George II), and rows named by a moment with its time of day, asked through the whole road
// of a question with no model: the names are matched as whole words, and a moment is never
// shown by its day alone.
#include <gtest/gtest.h>

#include <string>

#include "engine_fixture.h"

namespace ks::answer {
namespace {

// Kings and queens, three of them George and one Georgiana, whose name holds "George" but not as
// a word.
constexpr char kRulersCsv[] =
    "name,start,end\n"
    "Elizabeth,1565,1603\n"
    "James I,1603,1625\n"
    "Charles I,1625,1649\n"
    "Cromwell,1649,1660\n"
    "James II,1685,1688\n"
    "Anne,1702,1714\n"
    "George I,1714,1727\n"
    "George II,1727,1760\n"
    "George III,1760,1820\n"
    "Georgiana,1820,1830\n"
    "Victoria,1837,1901\n"
    "Edward VII,1901,1910\n";

// Hours of activity: the busiest hour falls on a day whose other hours are quiet, and the
// busiest day adds up many middling hours.
constexpr char kHoursCsv[] =
    "time,count\n"
    "2015/01/01 01:00:00,2\n"
    "2015/01/01 05:00:00,9\n"
    "2015/01/02 03:00:00,6\n"
    "2015/01/02 04:00:00,6\n"
    "2015/01/02 08:00:00,6\n";

class NamesAndMomentsTest : public testing::LoadedFilesTest {
 protected:
  NamesAndMomentsTest() : user_(AddUser("ann", "user")) {}
  store::User user_;
};

TEST_F(NamesAndMomentsTest, KeepsTheRowsWhoseNameHoldsTheWordSaid) {
  ExpectFirstCells(user_, {
                              {kRulersCsv, "how many rulers were named George", "3"},
                              {kRulersCsv, "how many rulers were called James?", "2"},
                              // Part of a word names nobody.
                              {kRulersCsv, "how many rulers were named Geor", ""},
                          });
}

TEST_F(NamesAndMomentsTest, AMomentWithItsHourIsNotShownByItsDay) {
  ExpectFirstCells(user_, {
                              // Its day would add up the hours of that day.
                              {kHoursCsv, "which hour had the highest count?", ""},
                              {kHoursCsv, "which day had the highest count?", "2015-01-02"},
                          });
}

}  // namespace
}  // namespace ks::answer
