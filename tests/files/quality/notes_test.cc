#include "files/quality/notes.h"

#include <gtest/gtest.h>

namespace ks::files::quality {
namespace {

// `data_rows` rows of `width` filled cells, then the given last rows, each
// holding one text in its first cell.
core::Rows File(size_t width, size_t data_rows, const std::vector<std::string>& last,
                size_t filled = 0) {
  std::vector<std::string> cols;
  for (size_t col = 0; col < width; ++col) cols.push_back("c" + std::to_string(col));
  core::Rows rows(cols);
  if (filled == 0) filled = width;
  for (size_t row = 0; row < data_rows; ++row) {
    std::vector<std::string_view> cells(width);
    for (size_t col = 0; col < filled; ++col)
      cells[col] = rows.Keep("v" + std::to_string(row % 10));
    rows.data.push_back(cells);
  }
  for (const std::string& text : last) {
    std::vector<std::string_view> cells(width);
    cells[0] = rows.Keep(text);
    rows.data.push_back(cells);
  }
  return rows;
}

size_t Marked(const Mask& m) { return static_cast<size_t>(std::count(m.begin(), m.end(), true)); }

TEST(NoteRows, Table) {
  struct Case {
    std::string label;
    core::Rows rows;
    size_t want;
  } cases[] = {
      {"source line", File(6, 10, {"Source: internal sales ledger"}), 1},
      {"thin rows", File(6, 10, {"Source: internal sales ledger"}, 2), 0},
      {"two data rows", File(6, 1, {"Note: x"}), 0},
      {"two columns", File(2, 10, {"Note: x"}), 0},
      {"a total", File(6, 10, {"12,345"}), 0},
      {"a date", File(6, 10, {"2024-01-01"}), 0},
      {"number stops the walk", File(6, 10, {"Note: above", "12,345"}), 0},
      {"two notes", File(6, 10, {"* provisional", "Prepared by finance"}), 2},
      {"long sentence", File(4, 10, {"This is a long line of thirty."}), 1},
      {"plain word", File(4, 10, {"pending"}), 0},
      {"notebook is no note word", File(4, 10, {"notebook"}), 0},
      {"every row a note", File(3, 0, {"Note a", "Note b", "Note c"}), 0},
      {"at most five", File(6, 10, {"* a", "* b", "* c", "* d", "* e", "* f"}), 5},
  };
  for (const Case& c : cases) EXPECT_EQ(Marked(NoteRows(c.rows)), c.want) << c.label;
}

TEST(LongerThanColumn, TwiceTheLongestOther) {
  core::Rows rows({"a", "b", "c"});
  rows.AddRow({"12345678901234", "x", "y"});
  rows.AddRow({"This is a long line of thirty.", "", ""});
  EXPECT_TRUE(LongerThanColumn(rows, 0, "This is a long line of thirty.", 1));
  rows.AddRow({"123456789012345", "x", "y"});
  EXPECT_FALSE(LongerThanColumn(rows, 0, "This is a long line of thirty.", 1));
  EXPECT_FALSE(LongerThanColumn(rows, 1, "short words only here", 1));  // under 25 characters
}

TEST(NoteIssue, TitleDetailAndExamples) {
  const std::string long_note(80, 'n');
  const core::Rows rows = File(6, 10, {"* " + long_note, "Prepared by finance"});
  const Mask marks = NoteRows(rows);
  const IssueRec r = NoteIssue(marks, rows, static_cast<int64_t>(rows.Len()));
  EXPECT_EQ(r.j["title"], "2 rows under the data are notes, not data");
  EXPECT_EQ(
      r.j["detail"],
      "Row 11 holds only a line of text ('* " + std::string(58, 'n') +
          "\u2026'). Loaded, it would count as one more record with every other column blank.");
  EXPECT_EQ(r.j["examples"][0]["value"], "* " + long_note);
  EXPECT_EQ(r.j["examples"][1],
            (nlohmann::ordered_json{{"row", 12}, {"value", "Prepared by finance"}}));
  EXPECT_EQ(r.j["rows"], 2);
  EXPECT_EQ(r.j["rows_pct"], 16.67);
  EXPECT_EQ(r.j["fix"]["recommended"], "quarantine");
  EXPECT_EQ(r.mask, marks);
  const Mask one = NoteRows(File(6, 10, {"NB: draft"}));
  EXPECT_EQ(NoteIssue(one, File(6, 10, {"NB: draft"}), 11).j["title"],
            "1 row under the data is a note, not data");
}

}  // namespace
}  // namespace ks::files::quality
