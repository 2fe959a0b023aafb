// Two values of one column offered as the answer beside a condition that picks among them ("who
// was Louisville's coach, A or B?"), asked through the whole road of a question with no language
// model: the one of the two the condition keeps is shown, and the question declines where both
// are kept, or neither.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

// Coaches and the teams they led; Kentucky had two of them over the years.
constexpr char kCoachesCsv[] =
    "Team,Coach,Seasons\n"
    "Louisville,Denny Crum,30\n"
    "North Carolina,Dean Smith,36\n"
    "Kentucky,Kay Ross,4\n"
    "Kentucky,Bob Knight,3\n"
    "Indiana,Bob Knight,29\n";

// A race's finishing places, two horses sharing none.
constexpr char kRaceCsv[] =
    "Finished,Horse,Jockey\n"
    "1st,Red Rum,Ann Moss\n"
    "2nd,Celtic Warrior,Bo Lind\n"
    "5th,Crypto Star,Cy Hart\n"
    "6th,Sea Pigeon,Dee Vale\n";

class OptionHeldTest : public testing::LoadedFilesTest {
 protected:
  OptionHeldTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(OptionHeldTest, ShowsTheOneOfTwoTheConditionKeeps) {
  const std::vector<FirstCellCase> cases = {
      {kCoachesCsv, "who was louisville's coach, dean smith or denny crum?", "Denny Crum"},
      {kCoachesCsv, "who was north carolina's coach, dean smith or denny crum?", "Dean Smith"},
      {kRaceCsv, "which horse placed 5th, crypto star or celtic warrior?", "Crypto Star"},
      {kRaceCsv, "which horse finished 2nd, crypto star or celtic warrior?", "Celtic Warrior"},
      // Neither of the two coached Indiana, and both coached Kentucky: the premise fails.
      {kCoachesCsv, "who was indiana's coach, dean smith or denny crum?", ""},
      {kCoachesCsv, "who was kentucky's coach, kay ross or bob knight?", ""},
      // A direction word sets the two against each other on a figure, which no condition
      // answers.
      {kCoachesCsv, "who coached more seasons, dean smith or denny crum?", "Dean Smith"},
  };
  ExpectFirstCells(user_, cases);
}

}  // namespace
}  // namespace ks::answer
