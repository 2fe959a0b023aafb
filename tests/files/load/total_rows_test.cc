#include "files/load/total_rows.h"

#include <absl/strings/str_cat.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace ks::files::load {
namespace {

// Columns of numbers with their rows; a last row may be appended.
core::Rows Table(const std::vector<std::string>& names,
                 const std::vector<std::vector<std::string>>& rows) {
  core::Rows table(names);
  for (const auto& row : rows) {
    table.data.push_back({});
    core::Rows::Row out = table.data[table.Len() - 1];
    for (size_t i = 0; i < row.size(); i++) out[i] = table.Keep(row[i]);
  }
  return table;
}

// n rows of `value` in one column "a", then the extra cells.
core::Rows Column(int n, const std::string& value, const std::vector<std::string>& extra) {
  std::vector<std::vector<std::string>> rows(n, {value});
  for (const std::string& e : extra) rows.push_back({e});
  return Table({"a"}, rows);
}

TEST(FindTotalRows, NeedsTwentyRows) {
  EXPECT_TRUE(FindTotalRows(Column(18, "10", {"180"}), {"a"}).empty());
  std::vector<TotalRow> found = FindTotalRows(Column(19, "10", {"190"}), {"a"});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].row_index, 19);
  EXPECT_EQ(found[0].columns, std::vector<std::string>{"a"});
  EXPECT_DOUBLE_EQ(found[0].value, 190);
  EXPECT_DOUBLE_EQ(found[0].others_sum, 190);
  EXPECT_EQ(found[0].ToJson()["column_count"], 1);
}

TEST(FindTotalRows, ToleranceAndForms) {
  struct Case {
    std::string value;  // each of 20 rows
    std::string total;  // the last row
    bool found;
  };
  // 20 rows of 50,000 sum to 1,000,000.
  const Case cases[] = {
      {"50000", "1001000", true},
      {"50000", "1001001", false},
      {"50000", "999000", true},
      {"2.5", "50", false},  // the column adds up to exactly 100
      {"50000", "0", false},
      {"50000", "-1000000", false},
      {"(2,500)", "2500", false},                 // a negative column never qualifies
      {"$50,000.00", "$1,000,000", true},         // the fast path reads these
      {"50000.0000001", "1000000.000002", true},  // seven decimals: the exact path
      {"5e4", "1000000", true},                   // an exponent: the exact path
      {"n/a", "100", false},
      {"1,23,456", "24,69,120", true},    // Indian grouping, fast path
      {"₹1,23,456", "₹24,69,120", true},  // and with a rupee sign, exact path
      {"Rs. 1,23,456", "Rs. 24,69,120", true},
      {"1,23,456.50", "24,69,130", true},
  };
  for (const Case& c : cases) {
    std::vector<TotalRow> found = FindTotalRows(Column(20, c.value, {c.total}), {"a"});
    EXPECT_EQ(!found.empty(), c.found) << c.value << " / " << c.total;
  }
}

TEST(FindTotalRows, ParenthesesReadAsMinusOnTheExactPath) {
  std::vector<std::vector<std::string>> paren, minus;
  for (int i = 0; i < 20; i++) {
    paren.push_back({i == 3 ? "(2,500)" : "1000"});
    minus.push_back({i == 3 ? "-2500" : "1000"});
  }
  paren.push_back({"16,500"});
  minus.push_back({"16500"});
  std::vector<TotalRow> a = FindTotalRows(Table({"a"}, paren), {"a"});
  std::vector<TotalRow> b = FindTotalRows(Table({"a"}, minus), {"a"});
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(a[0].row_index, b[0].row_index);
  EXPECT_DOUBLE_EQ(a[0].others_sum, 16500);
}

TEST(FindTotalRows, OnlyTheLargestColumnCountsAloneAmongThreeOrMore) {
  // A sums to 10,000, B to 50,000, C to 2,000 over 24 rows; row 20 matches in
  // B only, row 21 in A only, row 22 in A and C.
  std::vector<std::vector<std::string>> rows;
  for (int i = 0; i < 20; i++) rows.push_back({"250", "1250", "50"});
  rows.push_back({"1", "25000", "1"});  // B: 25000 of 50000
  rows.push_back({"5000", "1", "1"});   // A: 5000 of 10000... with the rest summing
  rows.push_back({"1", "1", "1000"});
  core::Rows table = Table({"A", "B", "C"}, rows);
  std::vector<TotalRow> found = FindTotalRows(table, {"A", "B", "C"});
  std::vector<int64_t> indexes;
  for (const TotalRow& t : found) indexes.push_back(t.row_index);
  // Row 21 matches A alone and A is not the largest column: dropped.
  EXPECT_TRUE(std::find(indexes.begin(), indexes.end(), 21) == indexes.end());
  EXPECT_TRUE(std::find(indexes.begin(), indexes.end(), 20) != indexes.end());

  std::vector<TotalRow> two = FindTotalRows(table, {"A", "C"});
  bool a_alone = false;
  for (const TotalRow& t : two) a_alone |= t.row_index == 21;
  EXPECT_TRUE(a_alone) << "with two columns a row matching in one is kept";
}

TEST(FindTotalRows, RowMatchingEveryColumnComesFirst) {
  std::vector<std::string> names;
  for (int c = 0; c < 13; c++) names.push_back(absl::StrCat("m", c));
  std::vector<std::vector<std::string>> rows(20, std::vector<std::string>(13, "100"));
  rows.push_back(std::vector<std::string>(13, "2000"));
  std::vector<TotalRow> found = FindTotalRows(Table(names, rows), names);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].columns, names);
  EXPECT_DOUBLE_EQ(found[0].value, 2000);
  EXPECT_EQ(found[0].row["m0"], "2000");
}

// A district table closing with the region they make up, figures in two columns.
core::Rows Districts(const std::vector<std::string>& closing) {
  std::vector<std::vector<std::string>> rows = {{"1", "Ashby", "410", "12,100"},
                                                {"2", "Brook", "385", "9,800"},
                                                {"3", "Carrow", "502", "15,250"},
                                                {"4", "Dunmore", "298", "7,400"},
                                                {"5", "Eskdale", "605", "20,450"}};
  rows.push_back(closing);
  return Table({"No", "District", "Area", "Population"}, rows);
}

TEST(FindShortTableTotalRows, TwoColumnsMustAddUpInAShortTable) {
  struct Case {
    std::vector<std::string> closing;
    std::vector<std::string> numeric;
    bool found;
  };
  const Case cases[] = {
      {{"", "Riverland", "2,200", "65,000"}, {"Area", "Population"}, true},
      // The area is off by more than 0.1%; the population, the largest column, still adds up.
      {{"", "Riverland", "2,300", "65,000"}, {"Area", "Population"}, true},
      // Only the smaller column adds up: chance, in so few rows.
      {{"", "Riverland", "2,200", "70,000"}, {"Area", "Population"}, false},
      // One column, or one that adds up to more than 100: too little to tell.
      {{"", "Riverland", "2,200", "65,000"}, {"Population"}, false},
      {{"", "Riverland", "2,200", "65,000"}, {"No", "Population"}, false},
      // An ordinary sixth district.
      {{"6", "Fenwick", "350", "8,000"}, {"Area", "Population"}, false},
  };
  for (const Case& c : cases) {
    const std::vector<TotalRow> found = FindShortTableTotalRows(Districts(c.closing), c.numeric);
    EXPECT_EQ(!found.empty(), c.found) << c.closing[2];
    if (!found.empty()) EXPECT_EQ(found[0].row_index, 5);
  }
  // Long tables are the ordinary search's; four rows are too few to tell a total from chance.
  EXPECT_TRUE(
      FindShortTableTotalRows(
          Table({"a", "b"}, std::vector<std::vector<std::string>>(21, {"100", "100"})), {"a", "b"})
          .empty());
  EXPECT_TRUE(FindShortTableTotalRows(
                  Table({"a", "b"}, {{"100", "200"}, {"150", "250"}, {"50", "50"}, {"300", "500"}}),
                  {"a", "b"})
                  .empty());
}

TEST(TotalRowLabels, TheFirstFilledCellOfItsOwn) {
  const core::Rows districts = Districts({"", "Riverland", "2,200", "65,000"});
  const std::vector<TotalRow> found =
      FindShortTableTotalRows(districts, {"No", "Area", "Population"});
  ASSERT_EQ(found.size(), 1u);
  // The blank number cell says nothing; the district cell names the row alone.
  using Labels = std::map<std::string, std::vector<std::string>>;
  EXPECT_EQ(TotalRowLabels(districts, found, {"No", "District"}),
            (Labels{{"District", {"Riverland"}}}));
  // A cell that other rows share would leave them out too.
  const core::Rows shared =
      Table({"Kind", "Name", "a", "b"}, {{"Town", "Ashby", "100", "300"},
                                         {"Town", "Brook", "200", "100"},
                                         {"Town", "Carrow", "300", "200"},
                                         {"Town", "Dunmore", "400", "400"},
                                         {"Town", "  All towns ", "1000", "1000"}});
  TotalRow last;
  last.row_index = 4;
  EXPECT_EQ(TotalRowLabels(shared, {last}, {"Kind", "Name"}), (Labels{{"Name", {"All towns"}}}));
  EXPECT_TRUE(TotalRowLabels(shared, {last}, {"Kind"}).empty());
  last.row_index = 9;  // past the rows
  EXPECT_TRUE(TotalRowLabels(shared, {last}, {"Name"}).empty());
}

TEST(FastMicros, PlainFormsOnly) {
  EXPECT_EQ(FastMicros(" $1,234.5 "), 1234500000);
  EXPECT_EQ(FastMicros("-12"), -12000000);
  EXPECT_EQ(FastMicros("1.1234567"), std::nullopt);
  EXPECT_EQ(FastMicros("1234567890123"), std::nullopt);
  EXPECT_EQ(FastMicros("1,23"), std::nullopt);
  EXPECT_EQ(FastMicros("5-"), std::nullopt);
  EXPECT_EQ(FastMicros(""), std::nullopt);
}

}  // namespace
}  // namespace ks::files::load
