// "Everyone" in a total over all the rows keeps every row: "the total amount of runs everyone
// has all together" adds up the runs of each batsman. Beside a condition that keeps some of
// them, the word may say whom it keeps, and the question still declines.
#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace ks::answer {
namespace {

// A season's batsmen: 1,267 runs in all.
constexpr char kBatsmenRunsCsv[] =
    "Player,Matches,Innings,Runs\n"
    "Herbie Hewett,10,15,543\n"
    "Lionel Palairet,10,14,408\n"
    "Bill Roe,8,12,316\n";

class EveryoneTotalTest : public testing::OneFileTest {
 protected:
  EveryoneTotalTest() : OneFileTest(kBatsmenRunsCsv, "batting") {}
};

TEST_F(EveryoneTotalTest, EveryoneKeepsEveryRowOfATotal) {
  ExpectHeadlinesHold({
      {"what is the total amount of runs everyone has all together?", "1,267"},
      {"what were the total runs of everybody?", "1,267"},
  });
}

TEST_F(EveryoneTotalTest, EveryoneBesideAConditionDeclines) {
  ExpectDeclined("what is the total amount of runs everyone with 10 matches has?");
}

}  // namespace
}  // namespace ks::answer
