/*
 * Checks how period names such as "Jan" or "Q1" are recognised in column headers, and how a sheet
 * with one column per period is turned into a Layout. ClassifyPeriodColumn and
 * SplitPeriodAndMeasure work on single names, and Detect works on all the names, the rows and the
 * list of numeric columns together. Most Detect cases pass a sheet without rows, because the names
 * and the numeric list settle them; rows matter where a total column has to be proved. Measures
 * then reads the measure part of a layout back as an ordered list.
 */
#include "files/load/periods.h"

#include <absl/strings/str_cat.h>
#include <gtest/gtest.h>

namespace ks::files::load {
namespace {

using Strings = std::vector<std::string>;

TEST(ClassifyPeriodColumn, Kinds) {
  // An empty kind means the name is no period. Case and surrounding quotes do not matter, but the
  // month number is checked: "2024/12" passes and "2024-13" does not.
  const std::pair<const char*, const char*> cases[] = {
      {"Jan", "month"},
      {"\"jan\"", "month"},
      {"Sept", "month"},
      {"q3", "quarter"},
      {"Q5", ""},
      {"APR-25", "month_year"},
      {"MAY25", "month_year"},
      {"June 2024", "month_year"},
      {"SEPT/23", "month_year"},
      {"2024-1", "year_month"},
      {"2024/12", "year_month"},
      {"2024-13", ""},
      {"Q1 2024", ""},
      {"2024 Jan", ""},
      {"Region", ""},
  };
  for (const auto& [name, kind] : cases) EXPECT_EQ(ClassifyPeriodColumn(name), kind) << name;
}

TEST(SplitPeriodAndMeasure, Splits) {
  struct Case {
    const char* name;
    bool splits;
    const char* period;
    const char* measure;
  };
  // The measure keeps its own separators and signs, as in "Sales_Amt" and "Qty%". After a month
  // with a year, one word splits off but two do not.
  const Case cases[] = {
      {"Q1_Sales_Amt", true, "Q1", "Sales_Amt"},
      {"Jan 2024 Sales", true, "Jan 2024", "Sales"},
      {"Jan 2024 Net Sales", false, "", ""},
      {"Q1 2024 Sales", false, "", ""},
      {"Total Sales", false, "", ""},
      {"Jan", false, "", ""},
      {"Feb Qty%", true, "Feb", "Qty%"},
  };
  for (const Case& c : cases) {
    std::optional<PeriodSplit> split = SplitPeriodAndMeasure(c.name);
    ASSERT_EQ(split.has_value(), c.splits) << c.name;
    // The assert above has already matched the outcome with the table, so an empty split here is
    // an expected one with nothing more to compare.
    if (!split) continue;
    EXPECT_EQ(split->period, c.period);
    EXPECT_EQ(split->measure, c.measure);
  }
}

core::Rows Sheet(const Strings& names, const std::vector<Strings>& rows) {
  core::Rows table(names);
  for (const Strings& row : rows) {
    table.data.push_back({});
    // The row has to be appended before its handle is taken. The loop below runs over the length
    // of the given row, so a row must not hold more cells than there are names.
    core::Rows::Row out = table.data[table.Len() - 1];
    for (size_t i = 0; i < row.size(); i++) out[i] = table.Keep(row[i]);
  }
  return table;
}

// Region, Jan, Feb, Mar, Total over n rows; every `bad`-th total is off by 10.
core::Rows Monthly(int n, int bad = 0) {
  std::vector<Strings> rows;
  for (int i = 0; i < n; i++) {
    // The three months add up to (10 + i) + (20 + i) + (30 + i) = 60 + 3i, so row 2 holds 12, 22,
    // 32 and 66. With `bad` set, row 0 is a wrong one too, since 0 % bad is 0.
    int total = 60 + 3 * i + (bad > 0 && i % bad == 0 ? 10 : 0);
    rows.push_back({absl::StrCat("r", i), std::to_string(10 + i), std::to_string(20 + i),
                    std::to_string(30 + i), std::to_string(total)});
  }
  return Sheet({"Region", "Jan", "Feb", "Mar", "Total"}, rows);
}

const Strings kMonthly = {"Region", "Jan", "Feb", "Mar", "Total"};
// Region is left out because it holds text; Detect takes this list as the columns whose cells are
// numbers.
const Strings kMonthlyNumeric = {"Jan", "Feb", "Mar", "Total"};

TEST(Detect, WideLayoutWithTotalColumn) {
  std::optional<Layout> layout = Detect(kMonthly, Monthly(12), kMonthlyNumeric);
  ASSERT_TRUE(layout);
  EXPECT_EQ((*layout)["period_columns"], Strings({"Jan", "Feb", "Mar"}));
  EXPECT_EQ((*layout)["id_columns"], Strings({"Region"}));
  EXPECT_EQ((*layout)["total_column"], "Total");
  EXPECT_EQ((*layout)["kind"], "month");
  EXPECT_TRUE((*layout)["financial_year_start"].is_null());
}

TEST(Detect, TotalColumnNeedsTenUsableRowsAndNinetyEightPercent) {
  EXPECT_TRUE((*Detect(kMonthly, Monthly(9), kMonthlyNumeric))["total_column"].is_null());
  EXPECT_EQ((*Detect(kMonthly, Monthly(10), kMonthlyNumeric))["total_column"], "Total");
  // 100 rows: every 34th wrong gives 97 matches, every 50th 98.
  EXPECT_TRUE((*Detect(kMonthly, Monthly(100, 34), kMonthlyNumeric))["total_column"].is_null());
  // Rows 0 and 50 are wrong here, which leaves 98 of 100 and just reaches the share needed.
  EXPECT_EQ((*Detect(kMonthly, Monthly(100, 50), kMonthlyNumeric))["total_column"], "Total");
}

TEST(Detect, OtherLayouts) {
  // The order of the columns gives the start of the year: April comes first and March last, so the
  // layout records APR.
  Strings months = {"Apr", "May", "Jun", "Jul", "Aug", "Sep",
                    "Oct", "Nov", "Dec", "Jan", "Feb", "Mar"};
  std::optional<Layout> fy = Detect(months, Sheet(months, {}), months);
  ASSERT_TRUE(fy);
  EXPECT_EQ((*fy)["financial_year_start"], "APR");

  // These names carry their own year, so no start of a financial year is recorded.
  Strings month_years = {"Apr-25", "May-25", "Jun-25"};
  std::optional<Layout> my = Detect(month_years, Sheet(month_years, {}), month_years);
  ASSERT_TRUE(my);
  EXPECT_EQ((*my)["kind"], "month_year");
  EXPECT_TRUE((*my)["financial_year_start"].is_null());

  // Four period columns, but two are months and two are quarters, and a layout has a single kind.
  Strings mixed = {"Jan", "Feb", "Q1", "Q2"};
  EXPECT_FALSE(Detect(mixed, Sheet(mixed, {}), mixed));
  Strings two = {"Jan", "Feb"};
  EXPECT_FALSE(Detect(two, Sheet(two, {}), two));
  // A text column named Jan is no period column.
  EXPECT_FALSE(Detect({"Jan", "Feb", "Mar"}, Sheet({"Jan", "Feb", "Mar"}, {}), {"Feb", "Mar"}));
}

TEST(Detect, SeveralMeasures) {
  // The sheet goes period by period, while the layout lists its columns measure by measure: all
  // the Sales columns first, then all the Qty ones. That keeps the columns of one measure in the
  // order of the period labels.
  Strings names = {"Region",  "Jan Sales", "Jan Qty", "Feb Sales",
                   "Feb Qty", "Mar Sales", "Mar Qty"};
  Strings numeric(names.begin() + 1, names.end());
  std::optional<Layout> layout = Detect(names, Sheet(names, {}), numeric);
  ASSERT_TRUE(layout);
  EXPECT_EQ((*layout)["period_labels"], Strings({"JAN", "FEB", "MAR"}));
  EXPECT_EQ((*layout)["period_columns"],
            Strings({"Jan Sales", "Feb Sales", "Mar Sales", "Jan Qty", "Feb Qty", "Mar Qty"}));
  EXPECT_EQ((*layout)["id_columns"], Strings({"Region"}));
  std::optional<MeasureList> measures = Measures((*layout)["measures"]);
  ASSERT_TRUE(measures);
  EXPECT_EQ((*measures)[0].first, "sales");
  EXPECT_EQ((*measures)[1].first, "qty");

  // Qty has no March, so the two measures do not cover the same periods.
  Strings uneven = {"Jan Sales", "Feb Sales", "Mar Sales", "Jan Qty", "Feb Qty"};
  EXPECT_FALSE(Detect(uneven, Sheet(uneven, {}), uneven));
  // One measure, but its periods mix months with a quarter.
  Strings kinds = {"Jan Sales", "Feb Sales", "Q1 Sales"};
  EXPECT_FALSE(Detect(kinds, Sheet(kinds, {}), kinds));
  // "Total Sales" is numeric but names no period, so it stays beside the periods as an id column
  // and is not taken for the total.
  Strings with_total = {"Total Sales", "Jan Sales", "Feb Sales", "Mar Sales"};
  std::optional<Layout> one = Detect(with_total, Sheet(with_total, {}), with_total);
  ASSERT_TRUE(one);
  EXPECT_EQ((*one)["id_columns"], Strings({"Total Sales"}));
  EXPECT_TRUE((*one)["total_column"].is_null());
}

TEST(Measures, StoredPlainMapReadsInKeyOrder) {
  // A plain nlohmann::json object keeps its keys sorted, so the order written here is already
  // lost: "qty" comes before "sales" when the map is read.
  nlohmann::json stored = {{"measures", {{"sales", {"Jan Sales"}}, {"qty", {"Jan Qty"}}}}};
  Layout layout = LayoutFromJson(stored);
  std::optional<MeasureList> measures = Measures(layout["measures"]);
  ASSERT_TRUE(measures);
  EXPECT_EQ((*measures)[0].first, "qty");
  EXPECT_EQ((*measures)[1].first, "sales");
  EXPECT_FALSE(Measures(nullptr));
}

}  // namespace
}  // namespace ks::files::load
