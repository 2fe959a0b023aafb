// Two days set against each other on a figure over a file with one row a day ("was the close
// higher on 1 June 2009 or 2 June 2009"), asked through the whole road of a question with no
// language model: each day's figure is its one row's cell, whatever the figure is called. Over
// several rows a day the figure is no one day's, and the question declines.
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

constexpr char kDailyCsv[] =
    "date,open,close\n"
    "2009-06-01,28.70,30.04\n"
    "2009-06-02,30.04,29.63\n"
    "2009-06-03,29.62,31.02\n";

// Two readings on 2 June.
constexpr char kReadingsCsv[] =
    "date,close\n"
    "2009-06-01,30.04\n"
    "2009-06-02,29.63\n"
    "2009-06-02,31.90\n";

class OneRowDaysComparedTest : public testing::LoadedFilesTest {
 protected:
  OneRowDaysComparedTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(OneRowDaysComparedTest, EachDayIsItsRowsCell) {
  ExpectHeadlinesHold(
      user_,
      {
          {kDailyCsv, "was the close higher on 1 June 2009 or 2 June 2009?", "on 1 June 2009:"},
          {kDailyCsv, "was the close lower on 2009-06-02 or on 2009-06-03?", "on 2009-06-02:"},
          {kReadingsCsv, "was the close higher on 1 June 2009 or 2 June 2009?", ""},
      });
}

}  // namespace
}  // namespace ks::answer
