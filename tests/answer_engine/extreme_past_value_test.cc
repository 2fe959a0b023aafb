// An extreme word said before a value that keeps some rows and then the figure ("the highest
// drought deaths"), through the whole road of a question with no language model: the largest
// single figure of the kept rows, as "the highest number of deaths from drought" asks.
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

constexpr char kDisastersCsv[] =
    "entity,year,deaths\n"
    "Drought,1920,5000\n"
    "Drought,1921,90000\n"
    "Drought,1922,1200\n"
    "Flood,1920,64000\n"
    "Flood,1921,300\n"
    "Flood,1922,7100\n";

class DisastersTest : public testing::OneFileTest {
 protected:
  DisastersTest() : OneFileTest(kDisastersCsv, "disasters") {}
};

TEST_F(DisastersTest, ExtremeBeforeAValueIsOfTheKeptRows) {
  ExpectHeadlinesHold({
      {"what was the highest drought deaths?", "90,000"},
      {"what was the largest number of drought deaths?", "90,000"},
      {"what was the lowest flood deaths?", "300"},
      // Said after the figure, as before.
      {"what was the highest number of deaths from flood?", "64,000"},
  });
  // Every row's figure is still asked when no value stands between.
  ExpectHeadlinesHold({{"what was the highest deaths?", "90,000"}});
}

}  // namespace
}  // namespace ks::answer
