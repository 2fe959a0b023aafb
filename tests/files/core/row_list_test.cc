/*
 * Checks a list of rows of differing lengths that is built cell by cell or by appending whole
 * lists, and then cut by width, by row count or from the front. Make and DumpRows turn literals
 * into lists and lists into text.
 */
#include "files/core/row_list.h"

#include <gtest/gtest.h>

#include <string>

namespace ks::files::core {
namespace {

RowList Make(std::initializer_list<std::initializer_list<std::string_view>> rows) {
  RowList out;
  for (const auto& row : rows) {
    // AddCell fills the row opened last, so an empty inner list still yields a row.
    out.AddRow();
    for (std::string_view cell : row) out.AddCell(cell);
  }
  return out;
}

std::string DumpRows(const RowList& rows) {
  std::string out;
  for (size_t i = 0; i < rows.size(); ++i) {
    out += "[";
    for (size_t j = 0; j < rows[i].size(); ++j) out += (j ? "|" : "") + std::string(rows[i][j]);
    out += "]";
  }
  return out;
}

TEST(RowList, AppendedListsReadAsOne) {
  RowList rows;
  rows.Append(Make({{"a", "b"}, {}}));
  rows.Append(Make({}));
  rows.Append(Make({{"c"}, {"d", "e", "f"}}));
  RowList tail = Make({{"g"}});
  rows.Append(std::move(tail));
  EXPECT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows.cell_count(), 7u);
  EXPECT_EQ(DumpRows(rows), "[a|b][][c][d|e|f][g]");
  // CutRows limits the width, so just [d|e|f] loses a cell; Truncate below limits the number of
  // rows.
  rows.CutRows(2);
  EXPECT_EQ(DumpRows(rows), "[a|b][][c][d|e][g]");
  rows.Truncate(3);
  EXPECT_EQ(DumpRows(rows), "[a|b][][c]");
  // New rows must follow the third one directly, even though the list was joined from several.
  rows.AddRow();
  rows.AddCell("h");
  EXPECT_EQ(DumpRows(rows), "[a|b][][c][h]");
}

TEST(RowList, ReleasedRowsKeepTheRestReadable) {
  RowList rows;
  rows.Append(Make({{"a"}, {"b"}}));
  rows.Append(Make({{"c"}}));
  rows.Append(Make({{"d"}}));
  rows.ReleaseRowsBefore(3);
  // Releasing rows shifts no index: the size stays four and "d" is still row 3.
  EXPECT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[3][0], "d");
}

}  // namespace
}  // namespace ks::files::core
