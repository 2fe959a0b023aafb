// An average over a table of counts, written by the SQL writer and run on DuckDB: each row
// counts as many times as its count, and a row missing either the figure or its count adds to
// neither side of the division.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "answer/duck_vocab_fixture.h"

namespace ks::answer {
namespace {

class WeightedAverageOnDuck : public testing::DuckVocabTest {
 protected:
  WeightedAverageOnDuck() {
    // Heights in metres (floating, so summed as exact decimals) and finger lengths in whole
    // millimetres, with how many people were measured at each pair.
    Exec("CREATE TABLE grid (height DOUBLE, finger INTEGER, n BIGINT)");
    Exec(
        "INSERT INTO grid VALUES (1.5, 10, 2), (1.6, 10, 3), (1.7, 11, 0), (NULL, 11, 5), "
        "(1.8, 12, NULL)");
    VTable table;
    table.ref = table.name = "grid";
    table.AddColumn({.name = "height", .db_type = "DOUBLE", .kind = "number"});
    table.AddColumn({.name = "finger", .db_type = "INTEGER", .kind = "number"});
    table.AddColumn({.name = "n", .db_type = "BIGINT", .kind = "number"});
    vocab_.AddTable(std::move(table));
  }

  static Measure Weighted(std::string column) {
    return {.name = column, .column = column, .agg = "avg", .weight = "n"};
  }
};

TEST_F(WeightedAverageOnDuck, CountsEachRowByItsCount) {
  // (1.5 * 2 + 1.6 * 3 + 1.7 * 0) / 5: the row without a height brings no weight, and the row
  // without a count none either.
  const std::vector<std::vector<std::string>> heights =
      Run({.table = "grid", .measures = {Weighted("height")}, .output = "number"});
  ASSERT_EQ(heights.size(), 1u);
  ASSERT_EQ(heights[0].size(), 1u);
  EXPECT_DOUBLE_EQ(std::stod(heights[0][0]), 1.56);

  // (10 * 2 + 10 * 3 + 11 * 0 + 11 * 5) / 10, in whole numbers on both sides.
  const std::vector<std::vector<std::string>> fingers =
      Run({.table = "grid", .measures = {Weighted("finger")}, .output = "number"});
  ASSERT_EQ(fingers.size(), 1u);
  EXPECT_DOUBLE_EQ(std::stod(fingers[0][0]), 10.5);
}

TEST_F(WeightedAverageOnDuck, AGroupWhoseRowsCountNothingHasNoAverage) {
  // Finger 11 holds one height counted 0 times and one count without a height; 12 has no
  // count at all.
  const std::vector<std::vector<std::string>> rows =
      Run({.table = "grid", .measures = {Weighted("height")}, .groupings = {{.column = "finger"}}});
  std::map<std::string, std::string> by_finger;
  for (const std::vector<std::string>& row : rows) by_finger[row.at(0)] = row.at(1);
  ASSERT_EQ(by_finger.size(), 3u);
  EXPECT_DOUBLE_EQ(std::stod(by_finger["10"]), 1.56);
  EXPECT_EQ(by_finger["11"], "NULL");
  EXPECT_EQ(by_finger["12"], "NULL");
}

}  // namespace
}  // namespace ks::answer
