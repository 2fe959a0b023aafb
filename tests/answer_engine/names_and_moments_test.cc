// Rows kept by a word held inside their names ("how many kings were named George" over George I
// and George II), rows named by a moment with its time of day, and rows of people counted under
// a noun of people ("were there more Latino or White victims?"), asked through the whole road of
// a question with no model: the names are matched as whole words, a moment is never shown by
// its day alone, and a noun of people names only rows that are people.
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

// Rows that are people (names, ages, genders), and incidents that are not.
constexpr char kPeopleCsv[] =
    "first_name,last_name,age,gender,race,neighborhood\n"
    "Ana,Diaz,18,Female,Latino,Westlake\n"
    "Luis,Ortiz,42,Male,Latino,Chinatown\n"
    "Mario,Ruiz,40,Male,Latino,Hawthorne\n"
    "Tom,Hill,35,Male,White,Hollywood\n"
    "Sam,Lee,29,Male,Asian,Koreatown\n"
    "Kim,Park,51,Female,Asian,Koreatown\n"
    "Joe,Ward,33,Male,White,Venice\n";

constexpr char kIncidentsCsv[] =
    "day,neighborhood,race,kind\n"
    "1992-04-29,Westlake,Latino,Fire\n"
    "1992-04-29,Chinatown,Latino,Looting\n"
    "1992-04-30,Hawthorne,Latino,Fire\n"
    "1992-04-30,Hollywood,White,Looting\n"
    "1992-05-01,Venice,White,Fire\n"
    "1992-05-01,Koreatown,Asian,Fire\n";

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

TEST_F(NamesAndMomentsTest, ANounOfPeopleNamesRowsThatArePeople) {
  ExpectFirstCells(user_, {
                              {kPeopleCsv, "were there more Latino or White victims?", "Latino"},
                              {kPeopleCsv, "were there more male or female victims?", "Male"},
                              {kIncidentsCsv, "were there more Latino or White victims?", ""},
                          });
}

}  // namespace
}  // namespace ks::answer
