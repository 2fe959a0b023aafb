// Places reached on a chart, asked through the whole road of a question with no language model:
// a number under a chart column is a place, the smaller standing higher, while the weeks an
// album stayed on the chart are a count.
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

constexpr char kAlbumChartsCsv[] =
    "Year,Album,Label,US chart,Weeks on chart\n"
    "1994,Holiday,Merge,45,3\n"
    "1999,Love Songs,Merge,12,20\n"
    "2004,Realism,Nonesuch,31,9\n";

struct ChartCase {
  std::string question;
  std::string answer;  // the word the headline opens with
};

class ChartPlacesTest : public testing::LoadedFilesTest {
 protected:
  ChartPlacesTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(ChartPlacesTest, TheSmallerPlaceStandsHigher) {
  const ChartCase cases[] = {
      {"was Realism higher on the US chart than Love Songs?", "No"},
      {"was Love Songs higher on the US chart than Holiday?", "Yes"},
      {"did Realism have more weeks on chart than Holiday?", "Yes"},
  };
  for (const ChartCase& c : cases) {
    SCOPED_TRACE(c.question);
    const Card card = AskOverCsv(user_, kAlbumChartsCsv, c.question);
    ASSERT_EQ(card.status, "ok") << card.headline << " / " << card.supporting;
    EXPECT_EQ(card.headline.substr(0, card.headline.find(':')), c.answer) << card.headline;
  }
}

// Singles by their place on one chart: the best of them is the smallest number.
constexpr char kSinglesCsv[] =
    "Year,Title,Lead vocalist,ARIA chart position\n"
    "1991,Sunshine,Deni Hines,5\n"
    "1992,That Word,Deni Hines,4\n"
    "1992,Not Over,Deni Hines,15\n"
    "2002,Playin,Roxane LeBrasse,79\n";

TEST_F(ChartPlacesTest, TheRowOfTheHighestPlaceIsTheSmallestNumber) {
  ExpectFirstCells(user_, {{kSinglesCsv, "which song had the highest chart position?", "That Word"},
                           {kSinglesCsv, "which song had the lowest chart position?", "Playin"}});
}

}  // namespace
}  // namespace ks::answer
