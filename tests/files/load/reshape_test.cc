/*
 * Turns wide rows into long ones with Unpivot, one output row for each source row and period, and
 * checks the sentences Describe builds from the same Layout. Layouts are written out by hand here,
 * so these tests do not depend on detection. Unpivot is checked with a single value column and
 * with one column per measure, and also with names it must refuse. SafeMeasureName is checked on
 * its own as the rule for turning a header into a column name.
 */
#include "files/load/reshape.h"

#include <gtest/gtest.h>

namespace ks::files::load {
namespace {

using Strings = std::vector<std::string>;

core::Rows ReshapeSheet(const Strings& names, const std::vector<Strings>& rows) {
  core::Rows table(names);
  for (const Strings& row : rows) {
    table.data.push_back({});
    core::Rows::Row out = table.data[table.Len() - 1];
    for (size_t i = 0; i < row.size(); i++) out[i] = table.Keep(row[i]);
  }
  // Rows carry their source numbers, counted from 2: index 0 is row 2 and index 1 is row 3. The
  // list needs one number per row of the table.
  table.num = std::vector<int64_t>{};
  for (size_t i = 0; i < rows.size(); i++) table.num->push_back(static_cast<int64_t>(i) + 2);
  return table;
}

// "Total" is neither a period nor an id column, so it does not appear among the unpivoted columns.
Layout Wide() {
  return Layout{{"period_columns", {"Jan", "Feb", "Mar"}},
                {"id_columns", {"Region"}},
                {"total_column", "Total"},
                {"kind", "month"},
                {"financial_year_start", nullptr}};
}

TEST(Unpivot, WideLayout) {
  core::Rows rows = ReshapeSheet({"Region", "Jan", "Feb", "Mar", "Total"},
                                 {{"North", "1", "", "3", "4"}, {"South", "4", "5", "6", "15"}});
  core::Rows out = Unpivot(rows, Wide(), "period", "value");
  EXPECT_EQ(out.cols, Strings({"Region", "period", "period_no", "value"}));
  ASSERT_EQ(out.Len(), 6u);
  // Two source rows times three periods give six rows, grouped by source row. A blank cell still
  // gives a row with an empty value, and period_no counts the periods from 1.
  const Strings expected[] = {{"North", "JAN", "1", "1"}, {"North", "FEB", "2", ""},
                              {"North", "MAR", "3", "3"}, {"South", "JAN", "1", "4"},
                              {"South", "FEB", "2", "5"}, {"South", "MAR", "3", "6"}};
  for (size_t r = 0; r < 6; r++) {
    for (size_t c = 0; c < 4; c++) EXPECT_EQ(out.data[r][c], expected[r][c]) << r << "," << c;
  }
  // Output row 3 comes from source index 3 / 3 = 1, which was numbered 1 + 2 = 3.
  EXPECT_EQ(out.RowNum(3), 3);  // the second source row's number
  EXPECT_EQ(out.Get(4, "value"), "5");
}

TEST(Unpivot, SeveralMeasures) {
  Layout layout{{"period_columns", {"Jan Sales", "Feb Sales", "Jan Qty", "Feb Qty"}},
                {"period_labels", {"JAN", "FEB"}},
                {"measures", {{"sales", {"Jan Sales", "Feb Sales"}}, {"qty", {"Jan Qty"}}}},
                {"id_columns", {"Region"}},
                {"total_column", nullptr},
                {"kind", "month"},
                {"financial_year_start", nullptr}};
  core::Rows rows = ReshapeSheet({"Region", "Jan Sales", "Jan Qty", "Feb Sales", "Feb Qty"},
                                 {{"North", "10", "1", "20"}});  // a short row
  // With measures in the layout, the value columns take the names of the measures, so the last
  // argument leaves no trace in the output.
  core::Rows out = Unpivot(rows, layout, "period", "unused");
  EXPECT_EQ(out.cols, Strings({"Region", "period", "period_no", "sales", "qty"}));
  ASSERT_EQ(out.Len(), 2u);
  EXPECT_EQ(out.Get(0, "sales"), "10");
  EXPECT_EQ(out.Get(0, "qty"), "1");
  EXPECT_EQ(out.Get(1, "sales"), "20");
  EXPECT_EQ(out.Get(1, "qty"), "");  // the measure lists fewer columns
}

TEST(Unpivot, RefusesNamesThatWouldOverwriteAColumn) {
  core::Rows rows = ReshapeSheet({"Region", "Jan", "Feb", "Mar"}, {{"North", "1", "2", "3"}});
  // The new names clash in turn with an id column as the period, with an id column as the value,
  // with each other, and with "x_no", the number column that is named after the period column "x".
  const std::pair<const char*, const char*> clashes[] = {
      {"Region", "value"}, {"period", "Region"}, {"period", "period"}, {"x", "x_no"}};
  for (const auto& [period, value] : clashes) {
    EXPECT_THROW(Unpivot(rows, Wide(), period, value), ReshapeNameError) << period << value;
  }
  EXPECT_NO_THROW(Unpivot(rows, Wide(), "month", "amount"));
}

TEST(Unpivot, NoPeriodsGivesColumnsWithoutRows) {
  core::Rows rows = ReshapeSheet({"Region"}, {{"North"}});
  // The layout has no period columns at all, not even an empty list. The columns must still come
  // out in full, so that a caller gets the same shape with no rows.
  core::Rows out = Unpivot(rows, Layout{{"id_columns", {"Region"}}}, "period", "value");
  EXPECT_EQ(out.cols, Strings({"Region", "period", "period_no", "value"}));
  EXPECT_EQ(out.Len(), 0u);
}

TEST(Describe, WideLayout) {
  Layout layout = Wide();
  // Each row gives one row per period: 1,234 x 3 = 3,702. Both counts are written with grouped
  // thousands.
  std::string text = Describe(layout, 1234);
  EXPECT_NE(text.find("The 3 columns from Jan to Mar look like time periods"), std::string::npos);
  EXPECT_NE(text.find("turns 1,234 rows into 3,702,"), std::string::npos);
  EXPECT_NE(text.find("\"Total\" adds up to the same figure"), std::string::npos);
  layout["financial_year_start"] = "APR";
  EXPECT_NE(Describe(layout, 1).find("Month order will follow the file"), std::string::npos);
  // Without periods there is nothing to propose, so the text is empty.
  EXPECT_EQ(Describe(Layout{{"period_columns", Strings{}}}, 5), "");
}

TEST(Describe, Measures) {
  // This layout has no period_columns, so the six columns in the text come from the measures: two
  // lists of three.
  Layout layout{{"period_labels", {"JAN", "FEB", "MAR"}},
                {"measures", {{"sales", {"a", "b", "c"}}, {"qty", {"d", "e", "f"}}}},
                {"financial_year_start", "APR"}};
  std::string two = Describe(layout, 2);
  EXPECT_NE(two.find("This file holds 3 time periods (JAN to MAR) with 2 measures recorded for "
                     "each one, across 6 columns."),
            std::string::npos);
  EXPECT_NE(two.find("keeps 'sales' and 'qty' as separate columns"), std::string::npos);
  EXPECT_NE(two.find("Keeping only one of them"), std::string::npos);
  EXPECT_NE(two.find("Period order will follow the file"), std::string::npos);
  // With a single measure the wording turns singular, and the sentence about keeping only one of
  // them must go, since there is no other to lose.
  layout["measures"] = {{"sales", {"a", "b", "c"}}};
  std::string one = Describe(layout, 2);
  EXPECT_NE(one.find("with 1 measure recorded"), std::string::npos);
  EXPECT_NE(one.find("keeps 'sales' as a column"), std::string::npos);
  EXPECT_EQ(one.find("Keeping only one"), std::string::npos);
}

TEST(SafeMeasureName, Forms) {
  // Names are lowercased, blanks become underscores and a percent sign is dropped. A name that
  // starts with a digit gets "m_" in front, and one with nothing left becomes "value". Doubled
  // underscores stay as they are.
  const std::pair<const char*, const char*> cases[] = {
      {"Sales%", "sales"}, {"Net Sales", "net_sales"}, {"2024", "m_2024"}, {"%", "value"},
      {"", "value"},       {"qty__x", "qty__x"},       {"9am", "m_9am"},
  };
  for (const auto& [key, name] : cases) EXPECT_EQ(SafeMeasureName(key), name) << key;
}

}  // namespace
}  // namespace ks::files::load
