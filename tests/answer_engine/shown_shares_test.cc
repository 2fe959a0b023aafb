// How a share is shown on the card, asked through the whole road of a question with no language
// model: a column its name calls a percent but whose values are fractions (0.25 for a quarter)
// is shown as the number it is, never as "0.5%"; shares written as percents keep the sign.
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

constexpr char kFractionsCsv[] =
    "name,habitat_pct\n"
    "Alpha,0.25\n"
    "Beta,0.75\n"
    "Gamma,0.5\n";

constexpr char kPercentsByNameCsv[] =
    "region,growth_pct\n"
    "North,5.2\n"
    "South,-3.1\n"
    "East,0.5\n"
    "West,1.5\n";

constexpr char kPercentSignsCsv[] =
    "region,rate\n"
    "North,+5.2%\n"
    "South,-3.1%\n"
    "East,+0.5%\n"
    "West,+1.5%\n";

class ShownSharesTest : public testing::LoadedFilesTest {
 protected:
  ShownSharesTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(ShownSharesTest, ShowsFractionsAsNumbersAndPercentsWithTheirSign) {
  ExpectHeadlines(
      user_,
      {
          {kFractionsCsv, "what is the average habitat percentage?",
           "Average habitat pct was 0.50."},
          {kFractionsCsv, "what is the highest habitat pct?", "Largest habitat pct was 0.75."},
          {kPercentsByNameCsv, "what is the average growth pct?", "Average growth pct was 1.0%."},
          // A change written with its plus sign is the figure after it.
          {kPercentSignsCsv, "what is the highest rate?", "Largest rate was 5.2%."},
      });
}

}  // namespace
}  // namespace ks::answer
