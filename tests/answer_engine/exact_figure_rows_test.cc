// The rows an exact figure picks, asked by the column that names each row once, over more rows
// than a sample holds: "which town has 1,618 people" shows the town of that population, and a
// figure no row holds declines.
#include <gtest/gtest.h>

#include <string>

#include "engine_fixture.h"

namespace ks::answer {
namespace {

// More towns than a sample holds, each with its own population; Vila Nova alone has 1,618.
std::string TownsCsv() {
  std::string csv = "Town,Region,Population\n";
  for (int index = 0; index < 150; ++index) {
    csv += "Town " + std::to_string(index) + (index % 2 == 0 ? ",North," : ",South,") +
           std::to_string(20000 + index * 7) + "\n";
  }
  csv += "Vila Nova,North,1618\n";
  return csv;
}

class ExactFigureRowsTest : public testing::OneFileTest {
 protected:
  ExactFigureRowsTest() : OneFileTest(TownsCsv(), "towns") {}
};

TEST_F(ExactFigureRowsTest, AnExactFigurePicksTheRowsOfIt) {
  ExpectHeadlinesHold({
      {"which town has 1,618 people?", "Vila Nova"},
      {"which town has a population of 1618?", "Vila Nova"},
      {"which town has 999,999 people?", "declined"},
  });
}

}  // namespace
}  // namespace ks::answer
