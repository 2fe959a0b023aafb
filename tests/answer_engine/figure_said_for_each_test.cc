// One figure said beside each of two values set against each other ("was east revenue more than
// west revenue"), asked through the whole road of a question with no language model: the
// figure is read once, of each value in turn; two different figures are declined.
#include <gtest/gtest.h>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

// East takes 300 in revenue over 5 units, West 200 over 9.
constexpr char kOrdersCsv[] =
    "order_id,region,units,revenue\n"
    "1,East,2,100\n"
    "2,East,3,200\n"
    "3,West,4,50\n"
    "4,West,5,150\n"
    "5,North,1,10\n";

// Titles is read as a column named again, not as a measure of the source's own.
constexpr char kClubsCsv[] =
    "Club,City,Founded,Titles,Members\n"
    "Rovers,Leeds,1901,12,3400\n"
    "United,York,1890,7,5100\n"
    "Athletic,Hull,1920,3,2100\n"
    "Rangers,Bath,1899,9,2800\n";

class FigureSaidForEachTest : public testing::LoadedFilesTest {
 protected:
  FigureSaidForEachTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(FigureSaidForEachTest, ReadsTheFigureOnceForBothValues) {
  ExpectHeadlinesHold(
      user_,
      {
          {kOrdersCsv, "was east revenue more than west revenue?", "Yes"},
          {kOrdersCsv, "was the revenue of west more than the revenue of east?", "No"},
          {kOrdersCsv, "was west's revenue more than east's revenue?", "No"},
          {kOrdersCsv, "which is bigger, east revenue or west revenue?", "East"},
          // Two figures of their own are no figure set against itself.
          {kOrdersCsv, "was east revenue more than west units?", ""},
          {kClubsCsv, "were the titles of rovers more or less than the titles of united?", "More"},
          {kClubsCsv,
           "what is the difference between the titles of united and the titles of "
           "athletic?",
           "4 more"},
          {kClubsCsv, "were the titles of rovers more or less than the members of united?", ""},
          // Said twice but once beside both values: no figure of each in turn.
          {kClubsCsv, "what is the difference in titles between rovers and united titles?", ""},
      });
}

}  // namespace
}  // namespace ks::answer
