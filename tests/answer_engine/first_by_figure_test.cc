// "Which performer was last in the series", "what driver is first on the points list": the edge
// word placed by a figure ranks the asked column by it, asked through the whole road of a
// question with no language model. A column numbering the rows stands first at its smallest,
// points on a list at their largest; a figure said with no list of it is declined.
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"
#include "errcodes/error.h"

namespace ks::answer {
namespace {

// Episodes numbered through the series, listed out of their order.
constexpr char kEpisodesCsv[] =
    "no_in_series,performer,points\n"
    "281,Jay Larson,4\n"
    "283,Natasha Leggero,9\n"
    "282,Tig Notaro,12\n";

class FirstByFigureTest : public testing::OneFileTest {
 protected:
  FirstByFigureTest() : OneFileTest(kEpisodesCsv, "episodes") {}
};

TEST_F(FirstByFigureTest, RanksTheAskedColumnByTheFigureThatPlacesTheEdge) {
  const struct {
    std::string question;
    std::string answer;  // "declined" where the question is not answered
  } cases[] = {
      {"which performer was last in the series?", "Natasha Leggero"},
      {"which performer was first in the series?", "Jay Larson"},
      {"which performer is first on the points list?", "Tig Notaro"},
      {"which performer is last on the points list?", "Jay Larson"},
      {"which performer was first in the points?", "declined"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    testing::ExpectHeadlineHolds(Headline(c.question), c.answer);
  }
}

}  // namespace
}  // namespace ks::answer
