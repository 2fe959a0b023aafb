// A figure the table repeats on each row of a name (a state's households, on each of its income
// bands) is asked of one name through the whole road of a question with no language model: it is
// the name's value, not its sum over the name's rows, and each name is ranked by it. A figure
// that differs between a name's rows is still added up.
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

// Three income bands a state; households is the state's own figure on each band, visits the
// same on every row of the table.
constexpr char kBandsCsv[] =
    "state,band,share,households,visits\n"
    "Ohio,low,0.2,4000,2\n"
    "Ohio,mid,0.5,4000,2\n"
    "Ohio,high,0.3,4000,2\n"
    "Texas,low,0.1,9000,2\n"
    "Texas,mid,0.6,9000,2\n"
    "Texas,high,0.3,9000,2\n";

// Two orders of the same amount for one customer; the other's differ.
constexpr char kOrdersCsv[] =
    "customer,amount\n"
    "Acme,100\n"
    "Acme,100\n"
    "Birch,50\n"
    "Birch,70\n";

class RepeatedFigureTest : public testing::OneFileTest {
 protected:
  RepeatedFigureTest() : OneFileTest(kBandsCsv, "bands") {}
};

TEST_F(RepeatedFigureTest, AFigureWithOneValueThroughoutIsAddedUp) {
  // The same on every row tells no state from another: it is no state's own figure.
  const std::string headline = Headline("total visits for Ohio");
  EXPECT_NE(headline.find("6"), std::string::npos) << headline;
}

TEST_F(RepeatedFigureTest, AFigureRepeatedOnANamesRowsIsItsValue) {
  const Card card = Ask("total households for Ohio");
  ASSERT_EQ(card.status, "ok") << card.headline;
  EXPECT_NE(card.headline.find("4,000"), std::string::npos) << card.headline;
  EXPECT_EQ(card.headline.find("12,000"), std::string::npos) << card.headline;
  // Each state ranked by its own figure, not by three times it.
  const std::string ranked = Headline("which state has the most households?");
  EXPECT_NE(ranked.find("9,000"), std::string::npos) << ranked;
  EXPECT_EQ(ranked.find("27,000"), std::string::npos) << ranked;
  // One band of one state is one row either way.
  EXPECT_NE(Headline("total households for Texas in the low band").find("9,000"),
            std::string::npos);
}

class VariedFigureTest : public testing::OneFileTest {
 protected:
  VariedFigureTest() : OneFileTest(kOrdersCsv, "orders") {}
};

TEST_F(VariedFigureTest, AFigureThatDiffersBetweenANamesRowsIsAddedUp) {
  // Acme's two orders hold the same amount, but Birch's differ: amounts are the orders' own.
  const std::string headline = Headline("total amount for Acme");
  EXPECT_NE(headline.find("200"), std::string::npos) << headline;
}

}  // namespace
}  // namespace ks::answer
