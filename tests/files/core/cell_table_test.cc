/*
 * Checks a table whose rows share one width as rows and columns are added, cut off and moved. Dump
 * writes each row in brackets with bars between cells, so padding shows up as empty places.
 */
#include "files/core/cell_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ks::files::core {
namespace {

std::string Dump(const CellTable& t) {
  std::string out;
  for (CellTable::ConstRow row : t) {
    out += "[";
    for (size_t j = 0; j < row.size(); ++j) out += (j ? "|" : "") + std::string(row[j]);
    out += "]";
  }
  return out;
}

TEST(CellTable, RowsAreExactlyAsWideAsTheTable) {
  CellTable t(2);
  std::vector<std::string_view> short_row = {"a"};
  std::vector<std::string_view> long_row = {"b", "c", "d"};
  // With a width of two, the short row is padded to [a|] and the long one loses its "d".
  t.push_back(short_row);
  t.push_back(long_row);
  EXPECT_EQ(Dump(t), "[a|][b|c]");
  t[0][1] = "x";
  t.AddColumn("z");
  EXPECT_EQ(t.width(), 3u);
  EXPECT_EQ(Dump(t), "[a|x|z][b|c|z]");
  t.resize(3);
  EXPECT_EQ(Dump(t), "[a|x|z][b|c|z][||]");
  // Rows cut off and grown again come back empty, not with their old cells.
  t.resize(1);
  t.resize(2);
  EXPECT_EQ(Dump(t), "[a|x|z][||]");
  t.GrowUnset(3);
  for (size_t j = 0; j < t.width(); ++j) t[2][j] = "u";
  EXPECT_EQ(Dump(t), "[a|x|z][||][u|u|u]");
  CellTable moved = std::move(t);
  // Reading t after the move is deliberate: the source must report no rows.
  EXPECT_EQ(t.size(), 0u);
  EXPECT_EQ(moved.size(), 3u);
}

// Without columns there are no cells to count, so the number of rows must be kept separately.
TEST(CellTable, ZeroWidthCountsRows) {
  CellTable t;
  t.push_back({});
  t.push_back({});
  EXPECT_EQ(t.size(), 2u);
  EXPECT_EQ(Dump(t), "[][]");
}

}  // namespace
}  // namespace ks::files::core
