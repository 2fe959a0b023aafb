/*
 * Checks the helpers that format readers share: trimming blank edges off a table, recognizing
 * blank rows, and limiting how many bytes and cells a file may unfold into. Small tables are built
 * by hand, and the byte limit runs against an in-memory source.
 */
#include "files/readers/read.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/errors.h"
#include "files/readers/errors.h"

namespace ks::files::readers {
namespace {

core::RowList Make(std::initializer_list<std::initializer_list<std::string_view>> rows) {
  core::RowList out;
  for (const auto& row : rows) {
    out.AddRow();
    for (std::string_view cell : row) out.AddCell(cell);
  }
  return out;
}

TEST(Trim, DropsTrailingBlankRowsAndColumns) {
  // The rightmost filled cell is b at index 2, so rows are cut to three cells. The blank row in
  // the middle stays because a filled row follows; a no-break space counts as blank.
  core::RowList rows = Make({{"", "a", "", " "}, {}, {"x", "", "b", ""}, {" ", "\u00a0"}, {}});
  Trim(rows);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].size(), 3u);
  EXPECT_EQ(rows[1].size(), 0u);
  EXPECT_EQ(rows[2].size(), 3u);
  EXPECT_EQ(rows[2][2], "b");

  core::RowList blank = Make({{" "}, {""}});
  Trim(blank);
  EXPECT_TRUE(blank.empty());

  core::RowList first_only = Make({{"a", " ", ""}});
  Trim(first_only);
  EXPECT_EQ(first_only[0].size(), 1u);
}

TEST(AllBlank, SpacesAndSeparators) {
  std::string_view blank[] = {"", " \t", "\u001f"};
  std::string_view filled[] = {"", "x"};
  EXPECT_TRUE(AllBlank(blank));
  EXPECT_FALSE(AllBlank(filled));
  EXPECT_TRUE(AllBlank({}));
}

TEST(LimitedReader, SharedBudget) {
  std::string data(10, 'x');
  size_t offset = 0;
  auto source = [&](char* buf, size_t len) {
    size_t n = std::min(len, data.size() - offset);
    std::memcpy(buf, data.data() + offset, n);
    offset += n;
    return n;
  };
  // The reader draws on the caller's counter, so several readers could share one allowance.
  int64_t left = 10;
  LimitedReader reader(source, left);
  char buf[64];
  EXPECT_EQ(reader.Read(buf, sizeof(buf)), 10u);
  EXPECT_EQ(left, 0);
  // A stream exactly as long as the budget fails on the read that would find its end.
  try {
    reader.Read(buf, sizeof(buf));
    FAIL() << "no error";
  } catch (const ParseError& e) {
    // Searching backwards from position 0 can only match at the start, so this tests the prefix.
    EXPECT_EQ(std::string(e.what()).rfind("This workbook is too large to read:", 0), 0u);
  }
}

TEST(ErrTooManyCells, Message) {
  EXPECT_STREQ(ErrTooManyCells(4194304).what(),
               "This file is too large to read: it unfolds into more than 4,194,304 cells (rows "
               "\u00d7 columns). "
               "Remove empty rows and columns, or split it into smaller files.");
  // The argument can raise the budget but not lower it below 4,194,304.
  EXPECT_EQ(CellBudget(10), 4194304);
  EXPECT_EQ(CellBudget(5000000), 5000000);
}

}  // namespace
}  // namespace ks::files::readers
