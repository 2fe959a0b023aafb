// A table of people with their age and height, asked through the whole road with no language
// model: the singular of its name names its rows as the plural does ("the youngest person"), and
// "older" and "younger" set two of them against each other by their age as "taller" does by
// height.
#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace ks::answer {
namespace {

constexpr char kClubPeopleCsv[] =
    "name,age,height\n"
    "Ann,34,168\n"
    "Bob,29,181\n"
    "Cleo,41,165\n"
    "Dev,23,177\n"
    "Eve,37,172\n";

// Names of people are kept from plain users; an administrator asks.
class ClubPeopleTest : public testing::OneFileTest {
 protected:
  ClubPeopleTest() : OneFileTest(kClubPeopleCsv, "club_people") { user_ = AddUser("ada", "admin"); }
};

TEST_F(ClubPeopleTest, TheSingularOfPeopleNamesTheRows) {
  ExpectHeadlinesHold({
      {"name of the youngest person", "Dev"},
      {"which person is the tallest", "Bob"},
      {"name of the oldest person", "Cleo"},
  });
}

TEST_F(ClubPeopleTest, OlderAndYoungerSetTwoByTheirAge) {
  ExpectHeadlinesHold({
      {"how much older is Ann than Bob?", "5"},
      {"how much younger is Dev than Eve", "14"},
      {"is Ann older than Cleo", "No"},
      {"how much taller is Bob than Ann", "13"},
  });
}

}  // namespace
}  // namespace ks::answer
