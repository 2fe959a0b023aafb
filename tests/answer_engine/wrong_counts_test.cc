// Counts of a column's different values that would give a wrong figure, asked through the whole
// road of a question with no language model: a number that runs afresh for each sensor counts the
// rows it numbers, and a column left empty on every row a condition keeps declines rather than
// answer 0. Counts of columns that are neither stay as read.
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

// Readings step, 2 * step, ... 1200 * step for each of two sensors: 2400 rows, the second
// sensor's above 30 degrees. Only a step of 1 makes a count that runs afresh.
std::string SensorCsv(int step) {
  std::string csv = "reading,sensor,temperature\n";
  for (int sensor = 1; sensor <= 2; ++sensor) {
    for (int reading = 1; reading <= 1200; ++reading) {
      csv += std::to_string(reading * step) + ",s" + std::to_string(sensor) + "," +
             (sensor == 1 ? "21.5" : "31.5") + "\n";
    }
  }
  return csv;
}

// Parent stations (location type 1) leave parent_station empty; their platforms name them.
constexpr char kStopsCsv[] =
    "stop_id,stop_name,location_type,parent_station\n"
    "101,Van Cortlandt Park,1,\n"
    "101N,Van Cortlandt Park,0,101\n"
    "101S,Van Cortlandt Park,0,101\n"
    "103,238 St,1,\n"
    "103N,238 St,0,103\n"
    "104,231 St,1,\n";

class RestartingCounterTest : public testing::OneFileTest {
 protected:
  RestartingCounterTest() : OneFileTest(SensorCsv(1), "sensors") {}
};

TEST_F(RestartingCounterTest, CountsTheRowsItNumbers) {
  const struct {
    std::string question;
    std::string figure;
  } cases[] = {
      {"how many readings are there in total?", "2,400"},
      {"how many sensor readings are there?", "2,400"},
      {"how many readings show a temperature above 30 degrees?", "1,200"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const Card card = Ask(c.question);
    ASSERT_EQ(card.status, "ok") << card.headline << " / " << card.supporting;
    EXPECT_NE(card.headline.find(c.figure), std::string::npos) << card.headline;
  }
}

class GappedReadingTest : public testing::OneFileTest {
 protected:
  GappedReadingTest() : OneFileTest(SensorCsv(3), "sensors") {}
};

TEST_F(GappedReadingTest, StillCountsItsDifferentValues) {
  // Numbers with gaps name the readings, two rows each.
  const Card card = Ask("how many different readings are there?");
  ASSERT_EQ(card.status, "ok") << card.headline << " / " << card.supporting;
  EXPECT_NE(card.headline.find("1,200"), std::string::npos) << card.headline;
}

class BlankCountedTest : public testing::OneFileTest {
 protected:
  BlankCountedTest() : OneFileTest(kStopsCsv, "stops") {}
};

TEST_F(BlankCountedTest, DeclinesAColumnEmptyOnEveryRowKept) {
  for (const std::string question : {"how many parent stations (location type 1) are there?",
                                     "how many parent stations have location type 1?"}) {
    SCOPED_TRACE(question);
    EXPECT_EQ(Headline(question), "declined");
  }
}

TEST_F(BlankCountedTest, KeepsCountsThatFindValuesOrNoRows) {
  const struct {
    std::string question;
    std::string figure;
  } cases[] = {
      {"how many different parent stations are there?", "2"},
      {"how many different parent stations have location type 0?", "2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const std::string headline = Headline(c.question);
    EXPECT_NE(headline.find(c.figure), std::string::npos) << headline;
  }
  // No row meets the condition: 0 is the data's own figure.
  const std::string none = Headline("how many different parent stations have location type 7?");
  EXPECT_NE(none.find("0"), std::string::npos) << none;
}

}  // namespace
}  // namespace ks::answer
