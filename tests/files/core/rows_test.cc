/*
 * Builds small tables by hand and checks lookup by name, fitting of rows to the columns, row
 * numbers, copies and moves. Several tests start from one three-row table in which the first and
 * third columns are both called "a", so a lookup that took the wrong one would show a different
 * cell.
 */
#include "files/core/rows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ks::files::core {
namespace {

using ::testing::ElementsAre;

// The result holds views of the cells, so the table must outlive it.
std::vector<std::string_view> CellsOf(CellTable::ConstRow row) { return {row.begin(), row.end()}; }

Rows RepeatedNames() {
  Rows rows({"a", "b", "a"});
  rows.AddRow({"1", "2", "3"});
  rows.AddRow({"4", "5", "6"});
  rows.AddRow({"7", "8", "9"});
  return rows;
}

TEST(Rows, FirstOccurrenceOfARepeatedNameWins) {
  Rows rows = RepeatedNames();
  EXPECT_EQ(rows.Col("a"), 0);
  EXPECT_EQ(rows.Col("missing"), -1);
  EXPECT_EQ(rows.Get(0, "a"), "1");
  nlohmann::json map = rows.Map(0);
  // Three columns give two keys: the "a" columns share one, and it keeps the first cell, "1", not
  // "3".
  EXPECT_EQ(map.size(), 2u);
  EXPECT_EQ(map["a"], "1");
  // An existing name is overwritten in place: row 1 goes from 4, 5, 6 to x, 5, 6, and the second
  // "a" keeps its 6.
  rows.AddColumn("a", "x");
  EXPECT_EQ(rows.cols.size(), 3u);
  EXPECT_THAT(CellsOf(rows.data[1]), ElementsAre("x", "5", "6"));
}

TEST(Rows, UnknownColumnsNeverFail) {
  Rows rows = RepeatedNames();
  EXPECT_THAT(rows.Column("missing"), ElementsAre("", "", ""));
  EXPECT_EQ(rows.Get(0, "missing"), "");
  rows.Set(0, "missing", "z");
  EXPECT_THAT(CellsOf(rows.data[0]), ElementsAre("1", "2", "3"));
}

TEST(Rows, RowsArePaddedOrCutToTheColumns) {
  Rows rows({"a", "b"});
  rows.AddRow({"1"});
  rows.AddRow({"2", "3", "4"});
  EXPECT_EQ(rows.Get(0, "b"), "");
  EXPECT_THAT(rows.Column("b"), ElementsAre("", "3"));
  EXPECT_EQ(rows.Map(0)["b"], "");
  EXPECT_THAT(CellsOf(rows.data[1]), ElementsAre("2", "3"));
}

TEST(Rows, RowNumbers) {
  Rows rows = RepeatedNames();
  EXPECT_EQ(rows.RowNum(4), 5);
  rows.num = std::vector<int64_t>{1, 3, 7};
  EXPECT_EQ(rows.RowNum(1), 3);
  // Index 5 lies past the three stored numbers, so the answer falls back to index plus one, as it
  // does when no numbers are set.
  EXPECT_EQ(rows.RowNum(5), 6);
}

TEST(Rows, CopiesAreIndependentAndOutliveTheSource) {
  Rows copy;
  {
    Rows source = RepeatedNames();
    source.num = std::vector<int64_t>{1, 3, 7};
    Rows clone = source.Clone();
    clone.Set(0, "b", "changed");
    EXPECT_EQ(source.Get(0, "b"), "2");
    // Picks may repeat and come in any order; the row numbers 1, 3, 7 must follow them, giving 7,
    // 1, 7.
    std::vector<size_t> pick = {2, 0, 2};
    copy = source.Select(pick);
  }
  // The source and its arena are gone; the selection still reads its cells.
  ASSERT_EQ(copy.Len(), 3u);
  EXPECT_THAT(CellsOf(copy.data[0]), ElementsAre("7", "8", "9"));
  EXPECT_THAT(CellsOf(copy.data[1]), ElementsAre("1", "2", "3"));
  EXPECT_THAT(*copy.num, ElementsAre(7, 1, 7));
}

TEST(Rows, AddColumnOnEmptyTableAddsTheNameOnly) {
  Rows rows({"a"});
  rows.AddColumn("b", "x");
  EXPECT_THAT(rows.cols, ElementsAre("a", "b"));
  EXPECT_EQ(rows.Len(), 0u);
  rows.AddRow({"1", "2"});
  rows.AddColumn("c", "y");
  EXPECT_EQ(rows.Get(0, "c"), "y");
}

TEST(Rows, MovedFromTableStaysUsable) {
  Rows source = RepeatedNames();
  Rows target = std::move(source);
  source = Rows({"z"});
  source.AddRow({"1"});
  EXPECT_EQ(source.Get(0, "z"), "1");
  EXPECT_EQ(target.Get(2, "b"), "8");
  Rows moved = std::move(target);
  target.AddColumn("n", "v");  // NOLINT: exercising a moved-from table on purpose
  EXPECT_EQ(target.Len(), 0u);
}

}  // namespace
}  // namespace ks::files::core
