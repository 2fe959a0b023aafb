// Hours kept per person and week ("Overtime Hours", "Regular Hours"), asked through the whole road
// of a question with no language model: working says only how the hours were come by ("which
// employee worked the most overtime hours", "how many regular hours did Bo Diaz work in March
// 2024"), and a negated verb still declines.
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

// Bo Diaz has the most overtime (6 to 5.5); 38 of his regular hours fall in March 2024.
constexpr char kTimesheetCsv[] =
    "Employee,Week Ending,Regular Hours,Overtime Hours\n"
    "Ann Lee,03/08/2024,40,2\n"
    "Bo Diaz,03/08/2024,38,0\n"
    "Ann Lee,03/15/2024,40,3.5\n"
    "Bo Diaz,04/05/2024,40,6\n";

class WorkedHoursTest : public testing::LoadedFilesTest {
 protected:
  WorkedHoursTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(WorkedHoursTest, HoursWorkedAreReadAsTheirFigure) {
  ExpectFirstCells(
      user_, {
                 {kTimesheetCsv, "Which employee worked the most overtime hours?", "Bo Diaz"},
                 {kTimesheetCsv, "How many hours of overtime did Ann Lee work?", "5.5"},
                 {kTimesheetCsv, "How many regular hours did Bo Diaz work in March 2024?", "38"},
                 {kTimesheetCsv, "How many employees worked overtime hours?", "2"},
                 {kTimesheetCsv, "How many hours of overtime did Ann Lee not work?", ""},
             });
}

}  // namespace
}  // namespace ks::answer
