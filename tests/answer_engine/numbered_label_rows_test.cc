// A figure asked of a label said by its number ("tree 3") that stands on many rows, through the
// whole road of a question with no language model: where the question's other conditions keep
// one of its rows, that row's figure is the answer; where they leave several, it is declined.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

// Three trees numbered in turn, each measured at the same three ages (in days).
constexpr char kTreesCsv[] =
    "tree,age,girth\n"
    "1,118,30\n"
    "1,484,58\n"
    "1,664,87\n"
    "2,118,33\n"
    "2,484,69\n"
    "2,664,111\n"
    "3,118,30\n"
    "3,484,51\n"
    "3,664,75\n";

class NumberedLabelRowsTest : public testing::OneFileTest {
 protected:
  NumberedLabelRowsTest() : OneFileTest(kTreesCsv, "trees") {}
};

TEST_F(NumberedLabelRowsTest, AnswersOnlyWhereEachLabelKeepsOneRow) {
  struct Case {
    std::string question;
    std::string headline_holds;  // "declined" when no answer may stand
  };
  const std::vector<Case> cases = {
      {"what was the girth of tree 3 at 484 days?", "51"},
      {"what was the average girth of tree 3?", "52"},
      // Every tree was measured at 484 days, and tree 3 at every age.
      {"what was the girth at 484 days?", "declined"},
      {"what was the girth of tree 3?", "declined"},
  };
  for (const Case& c : cases) {
    const std::string headline = Headline(c.question);
    EXPECT_NE(headline.find(c.headline_holds), std::string::npos) << c.question << ": " << headline;
  }
}

TEST_F(NumberedLabelRowsTest, SaysWhySeveralRowsOfALabelAreDeclined) {
  const Card card = Ask("what was the girth of tree 3?");
  EXPECT_EQ(card.status, "unanswerable") << card.headline;
  EXPECT_NE(card.supporting.find("3 of the rows the question picks share one tree"),
            std::string::npos)
      << card.supporting;
}

}  // namespace
}  // namespace ks::answer
