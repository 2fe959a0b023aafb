// A bound said with a scale word on a figure whose name says no scale: the cells tell whether the
// file keeps the figure in that scale already. Sales of 8.2 to 140.1 say nothing of billions,
// but "over 50 billion" would keep none of them, while 50 lies among them: the reading is unsure
// and declines rather than answer 0. Populations counted in people answer "over 10 million" as
// said, and "over 100 million" keeps none of them honestly: 100 is no population there either.
#include <gtest/gtest.h>

#include <string>

#include "engine_fixture.h"

namespace ks::answer {
namespace {

class UnlabelledBillionsTest : public testing::OneFileTest {
 protected:
  UnlabelledBillionsTest()
      : OneFileTest(
            "firm,country,sales\nAcme,US,62.3\nBorr,UK,12.5\nCato,US,140.1\nDyne,DE,51.0\n"
            "Eon,FR,8.2\nFaro,US,33.9\n",
            "firms") {}
};

TEST_F(UnlabelledBillionsTest, ABoundTheCellsMayAlreadyCountDeclines) {
  for (const std::string question :
       {"how many firms have sales over 50 billion", "how many firms have sales under 50 billion",
        "average sales of firms with sales of more than 20 billion"}) {
    SCOPED_TRACE(question);
    EXPECT_EQ(Headline(question), "declined");
  }
}

TEST_F(UnlabelledBillionsTest, TheSameBoundWithoutItsScaleWordIsAnswered) {
  const std::string headline = Headline("how many firms have sales over 50");
  EXPECT_NE(headline.find('3'), std::string::npos) << headline;
}

class PeopleCountedTest : public testing::OneFileTest {
 protected:
  PeopleCountedTest()
      : OneFileTest(
            "town,region,population\nAlda,North,12500000\nBerg,South,800000\n"
            "Cray,North,3400000\nDorn,East,61000000\nEyre,West,150000\n",
            "towns") {}
};

TEST_F(PeopleCountedTest, BoundsAtTheirSizeAreAnswered) {
  const struct {
    std::string question;
    std::string answer;  // a text the headline holds
  } cases[] = {
      {"how many towns have a population over 10 million", "2"},
      {"how many towns have a population under 1 million", "2"},
      {"how many towns have a population of more than one million", "3"},
      // Above every town, and 100 is below them all too: no town is that big.
      {"how many towns have a population of more than 100 million", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const std::string headline = Headline(c.question);
    EXPECT_NE(headline.find(c.answer), std::string::npos) << headline;
    EXPECT_NE(headline, "declined");
  }
}

}  // namespace
}  // namespace ks::answer
