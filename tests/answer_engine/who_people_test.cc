// "Who" over rows of people with no noun naming them, asked through the whole road with no
// language model: the one column headed as a person answers, ranked by the figure named, by each
// person's total where they have many rows; two such columns, or "the highest" of a figure kept
// per row over people with many rows, are declined.
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

// Ann has the most overtime only once her two weeks are added up: Cy has the most in one week.
constexpr char kTimesheetsCsv[] =
    "Employee,Department,Overtime Hours,Hourly Rate\n"
    "Ann Lee,Sales,5,20\n"
    "Bob Ray,Sales,3,30\n"
    "Ann Lee,Ops,4,20\n"
    "Cy Moss,Ops,6,25\n";

constexpr char kStaffCsv[] =
    "Employee,Sales\n"
    "Ann Lee,100\n"
    "Bob Ray,300\n"
    "Cy Moss,200\n";

constexpr char kTwoPeopleCsv[] =
    "Owner,Agent,Revenue\n"
    "Ann Lee,Bob Ray,10\n"
    "Cy Moss,Bob Ray,20\n"
    "Ann Lee,Dee Fox,5\n";

class WhoPeopleTest : public testing::LoadedFilesTest {
 protected:
  WhoPeopleTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(WhoPeopleTest, WhoIsTheOnePersonColumnRankedByTheFigure) {
  ExpectFirstCells(user_, {
                              {kTimesheetsCsv, "who worked the most overtime?", "Ann Lee"},
                              {kTimesheetsCsv, "who worked the least overtime hours?", "Bob Ray"},
                              {kStaffCsv, "who has the highest sales?", "Bob Ray"},
                              {kStaffCsv, "who has the lowest sales?", "Ann Lee"},
                          });
}

TEST_F(WhoPeopleTest, DeclinesTwoPersonColumnsAndAPerRowFigureOverRepeatedPeople) {
  ExpectFirstCells(user_, {
                              {kTwoPeopleCsv, "who brought in the most revenue?", ""},
                              // One rate per row: the highest of a total or of one row is unsure.
                              {kTimesheetsCsv, "who has the highest hourly rate?", ""},
                          });
}

}  // namespace
}  // namespace ks::answer
