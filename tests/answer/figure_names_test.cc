#include "answer/figure_names.h"

#include <gtest/gtest.h>

#include <string>

namespace ks::answer {
namespace {

VTable Table(std::string name) {
  VTable table;
  table.name = std::move(name);
  table.ref = table.name;
  table.label = "Sales";
  const std::pair<const char*, const char*> columns[] = {
      {"amount", "amount"}, {"cust_id", "customer id"}, {"city", "city"},
      {"status", "status"}, {"profit", "profit"},       {"cc", "cost code"}};
  for (const auto& [name, chat] : columns) {
    table.AddColumn(VColumn{.name = name, .kind = "number", .chat = chat});
  }
  VColumn with_meaning{.name = "net", .kind = "number", .chat = "net", .meaning = "after tax"};
  table.AddColumn(with_meaning);
  return table;
}

TEST(FigureNames, DefaultName) {
  const struct {
    std::string table;
    Measure measure;
    std::string want;
  } cases[] = {
      {"sales_orders", {.column = "*", .agg = "count"}, "Number of sales orders"},
      {"SalesOrders", {.column = "*", .agg = "count"}, "Number of sales orders"},
      {"tbl_2", {.column = "*", .agg = "count"}, "Rows"},
      {"big_sales_orders", {.column = "*", .agg = "count"}, "Rows"},
      {"s", {.column = "cust_id", .agg = "count_distinct"}, "Customers"},
      {"s", {.column = "city", .agg = "count_distinct"}, "Cities"},
      {"s", {.column = "status", .agg = "count_distinct"}, "Status"},
      {"s", {.column = "amount", .agg = "sum", .per = "cust_id"}, "Amount per customer"},
      {"s", {.column = "profit", .agg = "sum", .over = "cc"}, "Profit per cost code"},
      {"s", {.column = "amount", .agg = "avg"}, "Average amount"},
      {"s", {.column = "amount", .agg = "count"}, "Count of amount"},
      {"s", {.column = "\u00E9t\u00E9", .agg = "sum"}, "\u00C9t\u00E9"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DefaultMeasureName(c.measure, Table(c.table)), c.want) << c.table << c.want;
  }
}

TEST(FigureNames, Definition) {
  const VTable table = Table("sales");
  const struct {
    Measure measure;
    std::string want;
  } cases[] = {
      {{.name = "Rows", .column = "*", .agg = "count"},
       "Rows = the number of rows of Sales in Sales"},
      {{.name = "Net", .column = "net", .agg = "sum"},
       "Net = the total of net (after tax) in Sales"},
      {{.name = "P", .column = "profit", .agg = "sum", .over = "amount"},
       "P = the total of profit, divided by the total of amount in Sales"},
      {{.name = "A", .column = "amount", .agg = "max"}, "A = the largest amount in Sales"},
      {{.name = "C", .column = "city", .agg = "count"}, "C = the number of city values in Sales"},
  };
  for (const auto& c : cases) EXPECT_EQ(MeasureDefinition(c.measure, table), c.want);
}

TEST(FigureNames, TrimIdWordAndPlural) {
  const std::pair<std::string, std::string> trims[] = {{"customer id", "customer"},
                                                       {"customer ID", "customer ID"},
                                                       {" id", " id"},
                                                       {"order no", "order"},
                                                       {"pin code key", "pin code"}};
  for (const auto& [in, out] : trims) EXPECT_EQ(TrimIdWord(in), out) << in;
  const std::pair<std::string, std::string> plurals[] = {
      {"city", "cities"}, {"key", "keys"},       {"branch", "branches"}, {"box", "boxes"},
      {"sales", "sales"}, {"region", "regions"}, {"day", "days"},        {"boy", "boys"}};
  for (const auto& [in, out] : plurals) EXPECT_EQ(Plural(in), out) << in;
  EXPECT_EQ(LowerFirst("GST paid"), "GST paid");
  EXPECT_EQ(LowerFirst("Sales"), "sales");
}

}  // namespace
}  // namespace ks::answer
