// Figures that are a high or low reached, asked through the whole road of a question with no
// language model: "what is the normal low" over a weather log is the low of a day, averaged
// over the days, never the lows added up.
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

constexpr char kDailyHighsAndLowsCsv[] =
    "day,record_high,normal_low,high_school_visits\n"
    "M,62,38,10\n"
    "T,62,38,12\n"
    "W,61,38,8\n"
    "T,67,39,10\n";

class LevelsReachedTest : public testing::OneFileTest {
 protected:
  LevelsReachedTest() : OneFileTest(kDailyHighsAndLowsCsv, "weather") {}
};

TEST_F(LevelsReachedTest, AveragesAHighOrLowAndAddsUpTheRest) {
  ExpectHeadlinesHold({
      {"what is the normal low?", "38.25"},
      {"what was the highest record high?", "67"},
      // "high" before the things counted names no level.
      {"what is the total number of high school visits?", "40"},
  });
}

}  // namespace
}  // namespace ks::answer
