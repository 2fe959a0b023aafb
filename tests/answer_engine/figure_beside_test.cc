// A figure added up over the rows on one side of a named season ("how many goals were there
// after the 02/03 season"), asked through the whole road of a question with no language model.
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

// A player's seasons in the file's order.
constexpr char kCareerCsv[] =
    "season,club,goals\n"
    "01/02,Rovers,3\n"
    "02/03,Rovers,2\n"
    "03/04,United,6\n"
    "04/05,United,1\n";

class FigureBesideTest : public testing::OneFileTest {
 protected:
  FigureBesideTest() : OneFileTest(kCareerCsv, "career") {}
};

TEST_F(FigureBesideTest, AddsUpTheRowsOnOneSideOfTheNamedSeason) {
  const struct {
    std::string question;
    std::string figure;
  } cases[] = {
      {"how many goals were there after the 02/03 season?", "7"},
      {"how many goals were there before the 03/04 season?", "5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const Card card = Ask(c.question);
    ASSERT_EQ(card.status, "ok") << card.headline;
    EXPECT_NE(card.headline.find(c.figure), std::string::npos) << card.headline;
  }
}

}  // namespace
}  // namespace ks::answer
