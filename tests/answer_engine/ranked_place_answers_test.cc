// "Which region had the second highest revenue" asked over a loaded file through the whole road
// of a question with no language model: the card names the groups at that place of the ranking,
// tied ones together, and a place that ties above pass over is declined rather than shown empty.
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

// Revenue by region: North 630, West 600, South 430, East 140. Shipped is the status of six
// orders, Pending and Returned of two each.
constexpr char kSalesCsv[] =
    "order_id,region,product,status,revenue\n"
    "1,North,Widget,Shipped,120\n"
    "2,South,Gadget,Shipped,300\n"
    "3,East,Widget,Returned,80\n"
    "4,West,Gizmo,Shipped,450\n"
    "5,North,Gadget,Pending,200\n"
    "6,South,Widget,Shipped,90\n"
    "7,East,Gizmo,Pending,60\n"
    "8,West,Widget,Shipped,150\n"
    "9,North,Gizmo,Shipped,310\n"
    "10,South,Gadget,Returned,40\n";

class RankedPlaceAnswersTest : public testing::LoadedFilesTest {
 protected:
  RankedPlaceAnswersTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(RankedPlaceAnswersTest, NamesTheGroupsAtThePlaceOrDeclines) {
  const struct {
    std::string question;
    std::string headline;  // empty where the question is declined
  } cases[] = {
      {"which region had the second highest revenue?",
       "West had the 2nd highest revenue overall, with ₹600."},
      {"which region had the 2nd lowest revenue?",
       "South had the 2nd lowest revenue overall, with ₹430."},
      {"what is the second most common status?",
       "Pending and Returned tie for the 2nd highest number of rows, with 2 each."},
      // Pending and Returned share the second place, so no status is third.
      {"what is the third most common status?", ""},
      {"which region had the fifth highest revenue?", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const testing::AskedOverCsv asked = AnsweredOverCsv(user_, kSalesCsv, c.question);
    if (c.headline.empty()) {
      EXPECT_FALSE(asked.card) << asked.said;
      continue;
    }
    ASSERT_TRUE(asked.card) << asked.said;
    EXPECT_EQ(asked.card->headline, c.headline);
  }
}

// Goals by team: two teams share the most, 70, so the next value, 64, is the second highest.
constexpr char kLeagueCsv[] =
    "team,city,points,goals\n"
    "Harriers,Leeds,71,70\n"
    "Striders,York,68,70\n"
    "Pacers,Hull,66,64\n"
    "Rovers,Bath,60,48\n"
    "Comets,Derby,55,51\n";

// A figure asked at a place below its extreme over a table of one row per thing is its values
// ranked, each value once; the card names the figure, not a thing.
TEST_F(RankedPlaceAnswersTest, GivesTheFigureAtThePlaceOfItsOwnValues) {
  const struct {
    std::string question;
    std::string headline;
  } cases[] = {
      {"what was the second highest number of goals?", "The 2nd highest goals was 64."},
      {"what was the third lowest goals?", "The 3rd lowest goals was 64."},
      {"which team had the second most points?",
       "Striders had the 2nd highest points overall, with 68."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const testing::AskedOverCsv asked = AnsweredOverCsv(user_, kLeagueCsv, c.question);
    ASSERT_TRUE(asked.card) << asked.said;
    EXPECT_EQ(asked.card->headline, c.headline);
  }
}

}  // namespace
}  // namespace ks::answer
