// A verb of takings over films kept with several grosses, the word after it saying which one
// ("which grossed more worldwide, A or B", "how much more did A gross in the US than B"),
// asked through the whole road of a question with no language model; the verb alone, which
// any of the grosses may answer, declines.
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

constexpr char kFilmsCsv[] =
    "Title,US Gross,Worldwide Gross,US DVD Sales,Production Budget\n"
    "Harbour Lights,61000000,240000000,12000000,40000000\n"
    "Copper Moon,95000000,180000000,30000000,55000000\n"
    "The Long Field,20000000,35000000,,9000000\n"
    "Night Ferry,48000000,210000000,8000000,70000000\n";

class TakingsSaidByPlaceTest : public testing::LoadedFilesTest {
 protected:
  TakingsSaidByPlaceTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(TakingsSaidByPlaceTest, WordAfterTheVerbPicksTheGross) {
  ExpectFirstCells(
      user_,
      {
          {kFilmsCsv, "which grossed more worldwide, Copper Moon or Night Ferry?", "Night Ferry"},
          {kFilmsCsv, "which grossed more in the US, Copper Moon or Night Ferry?", "Copper Moon"},
          {kFilmsCsv, "which title made the most worldwide?", "Harbour Lights"},
          // Any of the grosses may be meant.
          {kFilmsCsv, "which grossed more, Copper Moon or Night Ferry?", ""},
      });
  ExpectHeadlinesHold(
      user_, {
                 {kFilmsCsv, "how much more did Night Ferry make worldwide than Copper Moon?",
                  "more Worldwide gross than Copper Moon"},
                 {kFilmsCsv, "how much more did Copper Moon gross in the US than Night Ferry?",
                  "more Us gross than Night Ferry"},
             });
}

}  // namespace
}  // namespace ks::answer
