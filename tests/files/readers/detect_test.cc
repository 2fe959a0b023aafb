#include "files/readers/detect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ks::files::readers {
namespace {

std::string Lines(std::string_view line, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    out += line;
    out += '\n';
  }
  return out;
}

TEST(DetectDelimiter, Scores) {
  struct Case {
    std::string text;
    std::string_view file_name;
    std::string_view want;
    bool confident;
  } cases[] = {
      {Lines("a,b,c,d", 20), "", ",", true},
      {Lines("a;b;c,d", 20), "", ";", true},
      {Lines("a,b\tc", 15) + Lines("ab\tc", 5), "", "\t", true},
      {Lines("abc", 20), "data.tsv", ",", false},
      {Lines("a|b", 3) + Lines("abc", 7), "data.PSV", "|", true},
      {Lines("a|b", 3) + Lines("abc", 7), "data.csv", ",", false},
      {Lines("1,\"a,b\",2", 5), "", ",", true},
      {"", "", ",", false},
      {" \n\t\n", "", ",", false},
      // Lines above the table that split by another character decide nothing.
      {"Company,ACME Ltd\nPeriod,2024\nCurrency,EUR\n" + Lines("date;region;amount", 1) +
           Lines("2024-01-05;North;12", 4),
       "", ";", true},
      {"Exported by: sales, finance, ops\nFilters: none, all, any\n" + Lines("id;name;price", 1) +
           Lines("7;Tea;2,50", 8),
       "", ";", true},
      {Lines("Report, monthly", 9) + Lines("a;b;c", 30), "", ";", true},
      // Decimal commas in the table split like the lines above it.
      {"Report: sales, all\nRegion: north, south\n" + Lines("day;region;amount", 1) +
           Lines("5;North;12,5", 30),
       "", ";", true},
      // A header row with a field fewer than the rows below stays a comma file.
      {Lines("a,b", 1) + Lines("1,2,3", 19), "", ",", true},
      // Notes below a short table do not take over.
      {Lines("a;b;c", 4) + Lines("Note, see, below", 3), "", ";", false},
      // Neither qualifies and comma and semicolon share the highest median.
      {Lines("a,b;c", 5) + Lines("x,y", 3) + Lines("p;q", 3) + Lines("z", 3), "", ";", false},
  };
  for (const Case& c : cases) {
    DelimiterGuess got = DetectDelimiter(c.text, c.file_name);
    EXPECT_EQ(got.delimiter, c.want) << c.text;
    EXPECT_EQ(got.confident, c.confident) << c.text;
  }
}

TEST(DetectDelimiter, SeventyPercentShareQualifies) {
  EXPECT_TRUE(DetectDelimiter(Lines("a;b", 7) + Lines("ab", 3), "").confident);
  EXPECT_FALSE(DetectDelimiter(Lines("a;b", 6) + Lines("ab", 4), "").confident);
}

std::string HeaderlessOf(const std::string& text) {
  core::RowList rows;
  for (std::string_view line : FirstNonBlankLines(text, 100)) {
    std::vector<std::string_view> cells;
    for (size_t start = 0;;) {
      size_t comma = line.find(',', start);
      cells.push_back(line.substr(start, comma - start));
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
    rows.AddRowViews(cells);
  }
  return LooksHeaderless(rows, 0) ? "data" : "names";
}

TEST(LooksHeaderless, FirstRowOfNumbersOrDatesLikeTheRest) {
  const struct {
    std::string text;
    std::string_view want;
  } cases[] = {
      {"1.5,20\n2.5,30\n3.5,40\n", "data"},
      {"2024-01-05,7\n2024-01-06,8\n", "data"},
      {"2024-01-05 10:00,7\n2024-01-06,8\n", "data"},
      {"amount,count\n2.5,30\n", "names"},
      {"1.5,count\n2.5,30\n", "names"},
      // A number over a column of dates or words is a name.
      {"2024,7\n2024-01-06,8\n", "names"},
      {"1,2\nx,y\n", "names"},
      // Blank cells in the first row, or nothing below it, decide nothing.
      {"1.5,\n2.5,30\n", "names"},
      {"1.5,20\n", "names"},
      {"1.5,20\n2.5,\n3.5,\n", "names"},
  };
  for (const auto& c : cases) EXPECT_EQ(HeaderlessOf(c.text), c.want) << c.text;
}

TEST(FieldCount, QuoteAware) {
  EXPECT_EQ(FieldCount("1,\"a,b\",2", ","), 3u);
  EXPECT_EQ(FieldCount("1, \"a,b\",2", ","), 3u);  // a quote after spaces still opens
  EXPECT_EQ(FieldCount("1,x\"a,b\",2", ","), 4u);
  EXPECT_EQ(FieldCount("\"a\"\",b\",c", ","), 2u);
  EXPECT_EQ(FieldCount("abc", ","), 1u);
}

TEST(FirstNonBlankLines, BreaksAndBlanks) {
  auto lines = FirstNonBlankLines("a\r\nb\rc\u2028d\n \n\u001ce\x0b f", 10);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "a");
  EXPECT_EQ(lines[3], "d");
  EXPECT_EQ(lines[5], " f");
  EXPECT_EQ(FirstNonBlankLines("a\nb\nc", 2).size(), 2u);
}

TEST(LooksLikeValue, ValuesAndNames) {
  for (std::string_view v : {"1,234.50", "(45)", "₹ 100", "12%", "01/02/2024", "\u0661\u0662"}) {
    EXPECT_TRUE(LooksLikeValue(v)) << v;
  }
  for (std::string_view v : {"Total", "N/A", "3 kg", "2024-01-01T10:00", "", "  "}) {
    EXPECT_FALSE(LooksLikeValue(v)) << v;
  }
}

core::RowList Rows(std::initializer_list<std::initializer_list<std::string_view>> rows) {
  core::RowList out;
  for (const auto& row : rows) {
    out.AddRow();
    for (std::string_view cell : row) out.AddCell(cell);
  }
  return out;
}

core::RowList Rows(const std::vector<std::vector<std::string>>& rows) {
  core::RowList out;
  for (const auto& row : rows) {
    out.AddRow();
    for (const std::string& cell : row) out.AddCell(cell);
  }
  return out;
}

TEST(DetectHeaderRow, Cases) {
  EXPECT_EQ(DetectHeaderRow(Rows({{"Sales report"}, {"Name", "Amount"}, {"a", "1"}, {"b", "2"}})),
            1u);
  EXPECT_EQ(DetectHeaderRow(Rows({{"1", "2"}, {"3", "4"}, {"5", "6"}})), 0u);
  EXPECT_EQ(DetectHeaderRow(Rows({{"Name", "Amount"}})), 0u);
  EXPECT_EQ(DetectHeaderRow(Rows({})), 0u);
  // A row with fewer than half of its cells filled is never the header.
  EXPECT_EQ(DetectHeaderRow(Rows({{"1", "2", "3"}, {"Name", "", ""}, {"4", "5", "6"}})), 0u);
  // Title lines, a blank row, then the header on row 3.
  EXPECT_EQ(DetectHeaderRow(Rows({{"Quarterly sales"},
                                  {"Region: North"},
                                  {},
                                  {"Date", "Region", "Amount"},
                                  {"2024-01-01", "N", "10"},
                                  {"2024-01-02", "S", "12"}})),
            3u);
  // Blank rows above the header do not use up the rows looked at, and when
  // no row qualifies the first non-blank row is the header, never a blank
  // one (a header without cells would drop every column).
  std::vector<std::vector<std::string>> padded(20);
  padded.push_back({"Name", "Amount"});
  padded.push_back({"a", "1"});
  padded.push_back({"b", "2"});
  EXPECT_EQ(DetectHeaderRow(Rows(padded)), 20u);
  EXPECT_EQ(DetectHeaderRow(Rows({{}, {"", " "}, {"a", "", "", ""}, {"1", "", "", ""}})), 2u);
  // Enough lines of notes above the table score as well as its header; the
  // header spans the table's columns.
  std::vector<std::vector<std::string>> notes(7, {"Note, read before use"});
  notes.push_back({"Date", "Region", "Amount"});
  for (int i = 0; i < 10; ++i)
    notes.push_back({"2024-01-0" + std::to_string(i % 9 + 1), "N", "10"});
  EXPECT_EQ(DetectHeaderRow(Rows(notes)), 7u);
}

// A full row as wide as the table is its first row, though its names are
// years and the rows under it hold short codes or placeholders.
TEST(DetectHeaderRow, FullRowAsWideAsTheTableStartsIt) {
  struct Case {
    std::vector<std::vector<std::string>> rows;
    size_t header;
  } cases[] = {
      {{{"Store", "2021", "2022", "2023"},
        {"North", "?", "12", "?"},
        {"South", "?", "?", "?"},
        {"East", "8", "9", "10"}},
       0},
      {{{"Team", "2021", "2022", "2023"},
        {"Blue", "A", "1R", "QF"},
        {"Red", "SF", "A", "2R"},
        {"Green", "W", "F", "A"}},
       0},
      // Near misses: a line of two cells or a title above still gives way.
      {{{"Exported", "2024-05-01"}, {"Name", "Amount"}, {"a", "1"}, {"b", "2"}}, 1},
      {{{"Stock at 1 May", "", ""}, {"Item", "Shelf", "Count"}, {"Bolts", "A1", "4"}}, 1},
      {{{"Note", "read before use"},
        {"Date", "Region", "Amount"},
        {"2024-01-01", "N", "10"},
        {"2024-01-02", "S", "12"}},
       1},
      // A title whose commas split it into more cells than any row under it
      // is a line above the table, not its first row.
      {{{"Trips by route (North", " South", " East", " West)"},
        {"From", "To", "Trips"},
        {"North", "South", "1,204"},
        {"East", "West", "88"},
        {"West", "North", "7"}},
       1},
  };
  for (const Case& c : cases) EXPECT_EQ(DetectHeaderRow(Rows(c.rows)), c.header) << c.rows[0][0];
}

}  // namespace
}  // namespace ks::files::readers
