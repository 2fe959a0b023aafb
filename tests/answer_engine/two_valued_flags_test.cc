// A number column of only 0 and 1 is a yes or no flag, whatever its name: "married people" keeps
// the rows marked 1. Two other values (1 and 2, or 2 and 4 doors) say no such thing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_fixture.h"

namespace ks::answer {
namespace {

// Twelve people: the married ones (1) are 30, 40 and 50 years old, the others 20 each, so the
// married average is 40 and the average over everybody 26.67. `coded` holds 1 and 2 as some
// surveys keep yes and no; `doors` two sizes of car.
std::string PeopleCsv() {
  std::string csv = "person,age,married,coded,doors,income\n";
  const std::vector<std::string> rows = {
      "Ann,30,1,1,2,100", "Bob,40,1,1,4,200", "Cy,50,1,1,2,300",  "Di,20,0,2,4,400",
      "Ed,20,0,2,2,500",  "Fa,20,0,2,4,600",  "Gu,20,0,2,2,700",  "Ha,20,0,2,4,800",
      "Io,20,0,2,2,900",  "Jo,20,0,2,4,1000", "Ki,20,0,2,2,1100", "Lu,20,0,2,4,1200",
  };
  for (const std::string& row : rows) csv += row + "\n";
  return csv;
}

class TwoValuedFlagsTest : public testing::OneFileTest {
 protected:
  TwoValuedFlagsTest() : OneFileTest(PeopleCsv(), "people") {}
};

TEST_F(TwoValuedFlagsTest, SamplesTheTwoValuesOfANumberColumnOnly) {
  const Vocab vocab = engine_->vocab().VocabFor(Context(), source_id_).vocab;
  const VTable& table = vocab.Tables().front();
  EXPECT_EQ(table.Column("married")->samples.size(), 2u);
  EXPECT_EQ(table.Column("doors")->samples.size(), 2u);
  // Figures of many values stay unsampled.
  EXPECT_TRUE(table.Column("age")->samples.empty());
  EXPECT_TRUE(table.Column("income")->samples.empty());
}

TEST_F(TwoValuedFlagsTest, ZerosAndOnesKeepTheRowsMarkedOne) {
  ExpectHeadlinesHold({
      {"average age of married people", "40"},
      {"What is the average income of those who are married?", "200"},
  });
}

TEST_F(TwoValuedFlagsTest, OtherTwoValuesAreNoFlag) {
  // Read as a flag, "coded" would keep every row (none is 0) and give 26.67 as the coded
  // people's age.
  const std::string headline = Headline("average age of coded people");
  EXPECT_EQ(headline.find("26.67"), std::string::npos) << headline;
}

}  // namespace
}  // namespace ks::answer
